/*
 * Runs a small button window that goes with a target window and opens the partition menu. Start
 * has the partition window thread load the icon, register the class and create a message-only
 * window; AttachMessage then makes a button for a target and removes the one before. All these
 * windows share WindowProc, which finds the bar through a process-wide weak pointer. A right click
 * shows the menu, whose chosen command comes back as WM_COMMAND and is passed to the main window;
 * a left click posts the target to the partition message queue.
 */
#include "Vistrel/partition/windows/DPMenuBar.h"

#include "Vistrel/partition/dispatch/PartitionMessageQueue.h"
#include "Vistrel/partition/WindowChecks.h"
#include "Vistrel/partition/windows/DPMainWindow.h"
#include "Vistrel/partition/windows/DPMenu.h"
#include "Vistrel/partition/windows/PartitionImages.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/IDesktopPartition.h"
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/core/threads/ILumiraThread.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/Cursors.h"
#include "Platform/desktop/Menus.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Painting.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/gdiplus/GdiplusGraphics.h"
#include "Platform/gdiplus/GdiplusImages.h"
#include "Platform/gdiplus/Icons.h"
#include "Platform/gdiplus/WindowPainting.h"

#include <mutex>

namespace Lumira {

namespace {

using namespace Platform::Gdiplus;

struct MenuBarState {
    std::mutex mutex;
    // Weak, so that this entry does not keep a bar alive. Once the bar is gone, WindowProc falls
    // back to default handling.
    std::weak_ptr<DPMenuBar> current;
    // The layout menu shown last: its commands arrive after it is shown.
    HMENU lastMenu = nullptr;
};

MenuBarState& State()
{
    static MenuBarState state;
    static const bool registered = (Platform::RegisterProcessReset([] {
                                        std::lock_guard lock(state.mutex);
                                        state.current.reset();
                                        state.lastMenu = nullptr;
                                    }),
                                    true);
    (void)registered;
    return state;
}

void SetCurrent(const std::weak_ptr<DPMenuBar>& bar)
{
    MenuBarState& state = State();
    std::lock_guard lock(state.mutex);
    state.current = bar;
}

void KeepMenu(HMENU menu)
{
    HMENU previous = nullptr;
    {
        MenuBarState& state = State();
        std::lock_guard lock(state.mutex);
        // Exchanged under the lock but destroyed outside it, so that just one caller gets to
        // destroy a given menu.
        previous = std::exchange(state.lastMenu, menu);
    }
    // The old menu may have been destroyed elsewhere, hence the IsMenu test. DestroyMenu takes its
    // popups along.
    if (previous != nullptr && previous != menu && Platform::IsMenu(previous)) {
        Platform::DestroyMenu(previous);
    }
}

std::uint64_t BitsOf(HWND window)
{
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window));
}

} // namespace

DPMenuBar::DPMenuBar(IDesktopPartition* partition) : partition_(partition) {}

DPMenuBar::~DPMenuBar()
{
    // Exchanging the handle for null leaves a single holder, so the icon is destroyed once.
    if (HICON icon = icon_.exchange(nullptr)) {
        Platform::DestroyIcon(icon);
    }
}

std::shared_ptr<DPMenuBar> DPMenuBar::Current()
{
    MenuBarState& state = State();
    std::lock_guard lock(state.mutex);
    return state.current.lock();
}

void DPMenuBar::Start()
{
    if (button_.load() != nullptr || started_.exchange(true)) {
        return;
    }
    // Must precede the job: the windows' messages reach the bar only through this pointer.
    SetCurrent(weak_from_this());
    if (partition_ == nullptr) {
        DebugPrintW("[DPMenuBar::Start] no partition plug-in: no menu button\n");
        return;
    }
    // The job holds the bar weakly, so a queued job does not prolong its life and does nothing if
    // the bar has gone by then.
    const std::weak_ptr<DPMenuBar> self = weak_from_this();
    const Delegate job(std::make_shared<ActionJob>([self](ActionJob&, JobResult&, IWorkToken*) {
        if (std::shared_ptr<DPMenuBar> bar = self.lock()) {
            bar->CreateMessageWindow();
        }
    }));
    // The wait on this token is limited to StartWaitMs and its result is dropped, so a return from
    // Start does not prove that the message window exists.
    std::shared_ptr<IWorkToken> token;
    if (!partition_->RunOnWindowThread(job, &token, PostKind::InlineOrPriority)) {
        DebugPrintW("[DPMenuBar::Start] the window thread took no job\n");
        return;
    }
    if (!token) {
        DebugPrintW("[DPMenuBar::Start] no work token: the message window may not be made yet\n");
        return;
    }
    (void)token->Wait(StartWaitMs);
}

void DPMenuBar::CreateMessageWindow()
{
    const std::string path = ResolvePartitionImage(dynamic_cast<IStorage*>(GetProduct()), IconFile);
    if (!path.empty()) {
        const std::u16string wide = Platform::Utf8ToUtf16(path);
        auto icon = static_cast<HICON>(Platform::LoadImageW(nullptr, wide.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
        // The new icon is in place before the old one is destroyed. If loading failed, the stored
        // icon becomes null and Paint draws nothing.
        if (HICON old = icon_.exchange(icon)) {
            Platform::DestroyIcon(old);
        }
    }
    WNDCLASSEX windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &DPMenuBar::WindowProc;
    windowClass.hCursor = Platform::LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1));
    windowClass.lpszClassName = ClassName;
    // A class already there is this one.
    (void)Platform::RegisterClassEx(windowClass);
    // HWND_MESSAGE makes a window that is never shown and just receives messages. It belongs to
    // the thread running this job, so its messages are handled there.
    if (Platform::CreateWindowEx(0, ClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr) ==
        nullptr) {
        DebugPrintW("[DPMenuBar::CreateMessageWindow] the message window was not created\n");
    }
}

LRESULT DPMenuBar::Attach(HWND target)
{
    // Stores the new target and compares the old one in a single step; attaching the same target
    // again returns 0 and keeps its button.
    if (target_.exchange(target) == target) {
        return 0;
    }
    HWND button = nullptr;
    if (!WindowChecks::IsAutodeskWindow(target)) {
        button = Platform::CreateWindowEx(OwnedExStyle, ClassName, ButtonTitle, ButtonStyle, 0, 0, 0, 0, target,
                                          nullptr, nullptr, nullptr);
    }
    // Reached with null either when the check above ruled out tying the button to the target or
    // when that creation failed; both cases get a button without a parent or owner.
    if (button == nullptr) {
        button = Platform::CreateWindowEx(FreeExStyle, ClassName, ButtonTitle, ButtonStyle, 0, 0, 0, 0, nullptr,
                                          nullptr, nullptr, nullptr);
    }
    HWND previous = button_.exchange(button);
    // Windows destroys a window's children and owned windows with it, so the previous button may
    // already have gone along with its target.
    if (previous != nullptr && previous != button && Platform::IsWindow(previous)) {
        Platform::DestroyWindow(previous);
    }
    return button != nullptr ? 1 : 0;
}

void DPMenuBar::Paint(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = Platform::BeginPaint(window, &paint);
    if (dc == nullptr) {
        return;
    }
    GpBitmap* bitmap = nullptr;
    GpGraphics* graphics = nullptr;
    UINT width = 0;
    UINT height = 0;
    RECT client{};
    // Each step needs the one before, and the first failure skips the drawing. The source is the
    // whole icon and the destination the whole client area, so the icon is stretched to the
    // button's size.
    if (HICON icon = icon_.load(); icon != nullptr && GdipCreateBitmapFromHICON(icon, &bitmap) == Ok &&
                                   GdipCreateFromHDC(dc, &graphics) == Ok &&
                                   GdipGetImageWidth(bitmap, &width) == Ok &&
                                   GdipGetImageHeight(bitmap, &height) == Ok && Platform::GetClientRect(window, &client)) {
        (void)GdipDrawImageRectRectI(graphics, bitmap, 0, 0, client.right - client.left, client.bottom - client.top, 0,
                                     0, static_cast<INT>(width), static_cast<INT>(height), UnitPixel, nullptr,
                                     nullptr, nullptr);
    }
    // The graphics object draws on the paint DC, so it is deleted before EndPaint releases that
    // DC.
    if (graphics != nullptr) {
        GdipDeleteGraphics(graphics);
    }
    if (bitmap != nullptr) {
        GdipDisposeImage(bitmap);
    }
    Platform::EndPaint(window, &paint);
}

void DPMenuBar::ShowLayoutMenu(HWND window)
{
    PartitionMessageQueue::Post({DP_MSG_SEND_TO_PANEL, 0, 0, 0});
    HMENU menu = DPMenu().BuildPopup(window);
    if (menu == nullptr) {
        return;
    }
    // The choice arrives as WM_COMMAND after the menu closes, so the menu is kept until the next
    // one replaces it. BuildPopup has already made the new menu current before the old one is
    // destroyed here.
    KeepMenu(menu);
    POINT cursor{0, 0};
    (void)Platform::GetCursorPos(&cursor);
    // Bottom alignment opens the menu above the cursor, right alignment to its left.
    const UINT align =
        Platform::GetClassName(target_.load()) == PictureInPictureClass ? TPM_BOTTOMALIGN : TPM_RIGHTALIGN;
    (void)Platform::TrackPopupMenuEx(menu, align, cursor.x, cursor.y, window);
}

LRESULT DPMenuBar::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The shared pointer keeps the bar alive for the whole message. Current has released its lock
    // by now, which matters because creating or destroying a button in Attach calls back into this
    // procedure.
    const std::shared_ptr<DPMenuBar> bar = Current();
    if (!bar) {
        return message == AttachMessage ? 0 : Platform::DefWindowProc(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_PAINT:
        bar->Paint(window);
        return 0;
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
        return 0;
    case WM_COMMAND:
        // Sent, not posted, so the main window has dealt with the command before this returns.
        // Without a main window the command is dropped.
        if (HWND main = DPMainWindow::Get()) {
            (void)Platform::SendMessage(main, WM_COMMAND, wParam, lParam);
        }
        return 0;
    case WM_LBUTTONDOWN:
        PartitionMessageQueue::Post({DP_MSG_SEND_TO_PANEL, BitsOf(bar->Target()), 1, 0});
        return 0;
    case WM_RBUTTONDOWN:
        bar->ShowLayoutMenu(window);
        return 0;
    case AttachMessage:
        return bar->Attach(reinterpret_cast<HWND>(wParam));
    default:
        // Creation messages such as WM_NCCREATE end here too; answering that one with 0 would make
        // CreateWindowEx fail.
        return Platform::DefWindowProc(window, message, wParam, lParam);
    }
}

} // namespace Lumira
