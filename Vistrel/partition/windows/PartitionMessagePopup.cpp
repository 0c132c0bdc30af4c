/*
 * Shows a short text in one reused popup beside the cursor. ShowMessage makes the window if
 * needed, splits the text, measures and stores the lines, places the window and starts the timer;
 * Paint later draws from the stored lines, so they must be in place before the window is
 * invalidated. A timer tick, a click and Hide all end in HideWindow, which keeps both window and
 * text. The handle is atomic for use from any thread, while the lines have no lock and rely on the
 * thread check in OwnLines.
 */
#include "Vistrel/partition/windows/PartitionMessagePopup.h"

#include "Vistrel/partition/layout/MonitorWorkArea.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/threads/ThreadAffinity.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/Cursors.h"
#include "Platform/desktop/Menus.h"
#include "Platform/desktop/Painting.h"
#include "Platform/desktop/Timers.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/gdiplus/GdiSurfaces.h"
#include "Platform/gdiplus/GdiText.h"
#include "Platform/gdiplus/WindowPainting.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace Lumira::MessagePopup {

namespace {

struct PopupState {
    // Read by Hide from any thread.
    std::atomic<HWND> window{nullptr};
    // The lines belong to the thread that made the window.
    ThreadAffinity affinity;
    std::vector<std::u16string> lines;
};

PopupState& State()
{
    static PopupState state;
    static const bool registered = (Platform::RegisterProcessReset([] {
                                        state.window = nullptr;
                                        state.affinity.Detach();
                                        state.lines.clear();
                                    }),
                                    true);
    (void)registered;
    return state;
}

// The lines, asked for on the popup's thread.
std::vector<std::u16string>& OwnLines(ThreadAffinity::CallSite where = ThreadAffinity::CallSite::Here())
{
    PopupState& state = State();
    state.affinity.Check(where);
    return state.lines;
}

// The text cut to what the popup holds, never in the middle of a surrogate pair.
std::u16string Bounded(std::string_view text)
{
    std::u16string wide = Platform::Utf8ToUtf16(text);
    if (wide.size() > MaxTextUnits) {
        std::size_t size = MaxTextUnits;
        // A high surrogate in the last kept unit would lose its partner: if unit 298 is one, 298
        // units are kept instead of 299.
        if (wide[size - 1] >= 0xD800 && wide[size - 1] <= 0xDBFF) {
            --size;
        }
        wide.resize(size);
    }
    return wide;
}

} // namespace

// "\n" still ahead is split first; "%0A" only once none is left.
std::vector<std::u16string> SplitText(std::string_view text)
{
    // Held in a local because `rest` only views it; the lines are copies and outlive it.
    const std::u16string bounded = Bounded(text);
    std::u16string_view rest = bounded;
    std::vector<std::u16string> lines;
    // Text left after the tenth line is dropped.
    while (lines.size() < MaxLines) {
        // For example, "a%0Ab\nc" gives "a%0Ab" and "c", as the newline is found first, while
        // "a\nb%0Ac" gives "a", "b" and "c".
        std::size_t at = rest.find(u'\n');
        std::size_t length = 1;
        if (at == std::u16string_view::npos) {
            at = rest.find(u"%0A");
            length = 3;
        }
        if (at == std::u16string_view::npos) {
            // So "a\n" makes one line, but "a\n\nb" keeps its empty middle line.
            if (!rest.empty()) {
                lines.emplace_back(rest);
            }
            break;
        }
        lines.emplace_back(rest.substr(0, at));
        rest.remove_prefix(at + length);
    }
    return lines;
}

namespace {

SIZE Extent(HDC dc, const std::u16string& line)
{
    SIZE size{0, 0};
    if (!Platform::GetTextExtentPointW(dc, line.data(), static_cast<int>(line.size()), &size)) {
        return SIZE{0, 0};
    }
    return size;
}

void CentreCursorOn(std::uint32_t screen)
{
    auto* displays = PluginAs<IDisplay>(GetProduct(), PluginIds::Displays);
    Platform::MONITORINFOEXA info;
    // The size must be filled in before the call, as Windows uses it to tell which variant of the
    // structure it was given.
    info.cbSize = sizeof(Platform::MONITORINFOEXA);
    if (displays == nullptr || !GetDisplayMonitorInfo(displays, screen, info)) {
        return;
    }
    (void)Platform::SetCursorPos((info.rcWork.left + info.rcWork.right) / 2,
                                 (info.rcWork.top + info.rcWork.bottom) / 2);
}

void Paint(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = Platform::BeginPaint(window, &paint);
    if (dc == nullptr) {
        return;
    }
    (void)Platform::SetBkMode(dc, TRANSPARENT);
    const std::vector<std::u16string>& lines = OwnLines();
    // The first line's height spaces all lines: at 16 pixels the third line starts at 10 + 2 * 16
    // = 42.
    const int lineHeight = lines.empty() ? 0 : Extent(dc, lines.front()).cy;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        (void)Platform::TextOutW(dc, Margin, Margin + static_cast<int>(i) * lineHeight, lines[i].data(),
                                 static_cast<int>(lines[i].size()));
    }
    Platform::EndPaint(window, &paint);
}

// Stops the timer before hiding, so a popup closed early by a click is not left with a running
// timer; ShowMessage sets it again.
void HideWindow(HWND window)
{
    (void)Platform::KillTimer(window, HideTimer);
    Platform::ShowWindow(window, SW_HIDE);
}


} // namespace

HWND CreateMessageWindow(std::string_view title)
{
    WNDCLASSEX windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &WindowProc;
    windowClass.hCursor = Platform::LoadCursor(nullptr, IDC_ARROW);
    // A system colour serves as a class brush when passed as its index plus one; there is no brush
    // to free.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_3DLIGHT + 1));
    windowClass.lpszClassName = ClassName;
    // Registered once; a class already there is this one.
    (void)Platform::RegisterClassEx(windowClass);
    HWND window = Platform::CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, ClassName, title, WS_POPUP | WS_BORDER,
                                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                           nullptr, nullptr, nullptr);
    if (window == nullptr) {
        DebugPrintW("[MessagePopup::CreateMessageWindow] the popup was not created\n");
        return nullptr;
    }
    PopupState& state = State();
    state.affinity.Check();
    // Stored only on success; after a failure ShowMessage still finds no live window and tries
    // again next time.
    state.window = window;
    return window;
}

void ShowMessage(HWND owner, std::string_view title, const char* text, std::uint32_t screen)
{
    if (text == nullptr) {
        return;
    }
    HWND window = Window();
    // Gone with the window thread of a plug-in that stopped: made again, and
    // owned by this thread from now on.
    if (window == nullptr || !Platform::IsWindow(window)) {
        State().affinity.Detach();
        window = CreateMessageWindow(title);
        if (window == nullptr) {
            return;
        }
    }
    // The cursor moves before it is read below, so the popup opens on the requested screen.
    if (screen != 0) {
        CentreCursorOn(screen);
    }
    POINT cursor{0, 0};
    (void)Platform::GetCursorPos(&cursor);

    std::vector<std::u16string> lines = SplitText(text);
    int width = 0;
    int lineHeight = 0;
    // Measured with the window's own DC, whose default font is also the one Paint draws with.
    // Without a DC the sizes stay 0 and only the margins remain.
    if (HDC dc = Platform::GetDC(window)) {
        for (const std::u16string& line : lines) {
            width = std::max(width, static_cast<int>(Extent(dc, line).cx));
        }
        if (!lines.empty()) {
            lineHeight = Extent(dc, lines.front()).cy;
        }
        Platform::ReleaseDC(window, dc);
    }
    const int count = static_cast<int>(lines.size());
    OwnLines() = std::move(lines);

    // Three lines of 16 pixels, the widest 200, give a popup of 220 by 68.
    const int popupWidth = width + 2 * Margin;
    const int popupHeight = count * lineHeight + 2 * Margin;
    int x = cursor.x + Margin;
    int y = cursor.y + Margin;
    RECT ownerRect;
    if (owner != nullptr && Platform::GetWindowRect(owner, &ownerRect)) {
        // Moved left, the right edge lands Margin before the cursor: with width 200, the cursor at
        // 900 and an owner ending at 1000, only 90 of the 220 pixels are free, so x becomes 900 -
        // 200 - 30 = 670 and the popup ends at 890.
        if (ownerRect.right - x < popupWidth) {
            x = cursor.x - width - 3 * Margin;
        }
        if (ownerRect.bottom - y < popupHeight) {
            // The bottom edge then sits Margin above the cursor.
            y = cursor.y - popupHeight - Margin;
        }
    }
    (void)Platform::SetWindowPos(window, HWND_TOPMOST, x, y, popupWidth, popupHeight, SWP_SHOWWINDOW);
    // Erases and repaints, since a popup that is already visible could otherwise keep the old
    // text; setting the timer under the same id replaces the running one.
    Platform::InvalidateRect(window, nullptr, TRUE);
    (void)Platform::SetTimer(window, HideTimer, HideAfterMs);
}

HWND Window() { return State().window.load(); }

void Hide()
{
    if (HWND window = Window()) {
        HideWindow(window);
    }
}

void ClearText() { OwnLines().clear(); }

std::vector<std::string> Lines()
{
    std::vector<std::string> lines;
    for (const std::u16string& line : OwnLines()) {
        lines.push_back(Platform::Utf16ToUtf8(line));
    }
    return lines;
}

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_TIMER:
        // Other timer ids are swallowed without effect.
        if (wParam == HideTimer) {
            HideWindow(window);
        }
        return 0;
    case WM_LBUTTONDOWN:
        HideWindow(window);
        return 0;
    default:
        return Platform::DefWindowProc(window, message, wParam, lParam);
    }
}

} // namespace Lumira::MessagePopup
