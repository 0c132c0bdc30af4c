/*
 * Implements the tooltip control as a window class whose procedure keeps a tool list and an active
 * flag for each window. Messages change that state, tests read it through ToolTipTools and
 * IsToolTipActive, and one mutex guards it all. The class has to be registered, directly or
 * through InitCommonControlsEx, before a tooltip window can be created.
 */
#include "Platform/desktop/ToolTips.h"

#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace Platform {

namespace {

struct ToolTip {
    std::vector<ToolTipTool> tools;
    bool active = false;
};

struct ToolTipState {
    std::mutex mutex;
    std::map<HWND, ToolTip> byWindow;
};

ToolTipState& State()
{
    static ToolTipState state;
    static const bool registered = (RegisterProcessReset([] {
        std::lock_guard lock(state.mutex);
        state.byWindow.clear();
    }), true);
    (void)registered;
    return state;
}

// Copies what the caller's structure points at, so the stored tool does not depend on the caller's
// memory afterwards.
ToolTipTool ToolOf(const TOOLINFOW& info)
{
    ToolTipTool tool;
    tool.flags = info.uFlags;
    tool.window = info.hwnd;
    tool.id = info.uId;
    tool.rect = info.rect;
    tool.instance = info.hinst;
    // The text field holds one of three things: the callback marker, a resource id if the value is
    // at most 0xFFFF, or a real pointer. The first two must be ruled out before it is
    // dereferenced.
    const auto text = reinterpret_cast<std::uintptr_t>(info.lpszText);
    if (info.lpszText == LPSTR_TEXTCALLBACKW) {
        tool.textCallback = true;
    } else if (text != 0 && text <= 0xFFFF) {
        tool.textResource = static_cast<UINT>(text);
    } else if (info.lpszText) {
        std::u16string units;
        for (const char16_t* unit = info.lpszText; *unit && units.size() < MaxToolTextUnits; ++unit) {
            units.push_back(*unit);
        }
        tool.text = Utf16ToUtf8(units);
    }
    return tool;
}

// The V1 size reaches through lpszText, the last field ToolOf needs, so callers with the older,
// shorter structure are accepted too.
bool Readable(LPARAM lParam)
{
    const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
    return info && info->cbSize >= TTTOOLINFOW_V1_SIZE;
}

LRESULT ToolTipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ToolTipState& state = State();
    switch (message) {
    case TTM_ADDTOOLW: {
        if (!Readable(lParam)) {
            return FALSE;
        }
        ToolTipTool tool = ToolOf(*reinterpret_cast<const TOOLINFOW*>(lParam));
        std::lock_guard lock(state.mutex);
        // Duplicates are not merged: adding the same window and id twice counts as 2 tools, and
        // one TTM_DELTOOLW removes both.
        state.byWindow[hwnd].tools.push_back(std::move(tool));
        return TRUE;
    }
    case TTM_DELTOOLW: {
        if (!Readable(lParam)) {
            return 0;
        }
        const auto& info = *reinterpret_cast<const TOOLINFOW*>(lParam);
        std::lock_guard lock(state.mutex);
        std::erase_if(state.byWindow[hwnd].tools,
                      [&](const ToolTipTool& tool) { return tool.window == info.hwnd && tool.id == info.uId; });
        return 0;
    }
    case TTM_ACTIVATE: {
        std::lock_guard lock(state.mutex);
        state.byWindow[hwnd].active = wParam != 0;
        return 0;
    }
    case TTM_GETTOOLCOUNT: {
        std::lock_guard lock(state.mutex);
        // Uses find, as the index operator would create an entry just for being asked.
        const auto found = state.byWindow.find(hwnd);
        return found == state.byWindow.end() ? 0 : static_cast<LRESULT>(found->second.tools.size());
    }
    case WM_NCDESTROY: {
        std::lock_guard lock(state.mutex);
        // Without this, a later window given the same handle would inherit the old tools. The
        // break leads on to DefWindowProc with the lock released.
        state.byWindow.erase(hwnd);
        break;
    }
    default:
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

void EnsureToolTipClass()
{
    WNDCLASSEX windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = ToolTipProc;
    windowClass.lpszClassName = std::string(TOOLTIPS_CLASS);
    // Already there is as good: the class is the system's, registered once,
    // and the caller's last error stays as it was.
    const DWORD error = GetLastError();
    (void)RegisterClassEx(windowClass);
    SetLastError(error);
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls)
{
    // The size must match exactly; which control classes are asked for is not looked at.
    if (!controls || controls->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
        return FALSE;
    }
    EnsureToolTipClass();
    return TRUE;
}

std::vector<ToolTipTool> ToolTipTools(HWND tooltip)
{
    ToolTipState& state = State();
    std::lock_guard lock(state.mutex);
    const auto found = state.byWindow.find(tooltip);
    // Returns a copy, so the caller can read it without the lock. An unknown window gives an empty
    // list.
    return found == state.byWindow.end() ? std::vector<ToolTipTool>{} : found->second.tools;
}

bool IsToolTipActive(HWND tooltip)
{
    ToolTipState& state = State();
    std::lock_guard lock(state.mutex);
    const auto found = state.byWindow.find(tooltip);
    return found != state.byWindow.end() && found->second.active;
}

} // namespace Platform
