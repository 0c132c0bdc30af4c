// The common controls' tooltip window, "tooltips_class32": always registered
// (CreateWindowEx and InitCommonControlsEx make sure of it), it keeps the
// tools added and deleted with TTM_ADDTOOLW and TTM_DELTOOLW and whether
// TTM_ACTIVATE turned it on, for tests to read. It shows no tip of its own:
// nothing here hovers.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/desktop/WindowMessages.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view TOOLTIPS_CLASS = "tooltips_class32";

inline constexpr DWORD TTS_ALWAYSTIP = 0x01;
inline constexpr DWORD TTS_NOPREFIX = 0x02;

inline constexpr UINT TTF_IDISHWND = 0x0001;
inline constexpr UINT TTF_CENTERTIP = 0x0002;
inline constexpr UINT TTF_SUBCLASS = 0x0010;

inline constexpr UINT TTM_ACTIVATE = WM_USER + 1;
inline constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
inline constexpr UINT TTM_ADDTOOLW = WM_USER + 50;
inline constexpr UINT TTM_DELTOOLW = WM_USER + 51;

struct TOOLINFOW {
    UINT cbSize = 0;
    UINT uFlags = 0;
    HWND hwnd = nullptr;
    UINT_PTR uId = 0;
    RECT rect;
    HINSTANCE hinst = nullptr;
    char16_t* lpszText = nullptr; // a zero-terminated text, LPSTR_TEXTCALLBACKW or a string resource id
    LPARAM lParam = 0;
    void* lpReserved = nullptr;
};
// The first version's size (up to the text), which every caller may give.
inline constexpr UINT TTTOOLINFOW_V1_SIZE = 56;
static_assert(offsetof(TOOLINFOW, lParam) == TTTOOLINFOW_V1_SIZE);
inline char16_t* const LPSTR_TEXTCALLBACKW = reinterpret_cast<char16_t*>(static_cast<std::intptr_t>(-1));

struct INITCOMMONCONTROLSEX {
    DWORD dwSize = sizeof(INITCOMMONCONTROLSEX);
    DWORD dwICC = 0;
};
inline constexpr DWORD ICC_BAR_CLASSES = 0x00000004;
inline constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;

namespace Platform {

// Tool texts longer than this are cut; a tip shows a line or two.
inline constexpr std::size_t MaxToolTextUnits = 1024;

// FALSE for a null record or one of the wrong size.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls);
// Registers "tooltips_class32" when it is not yet; CreateWindowEx calls it
// for that class name, so a tooltip can be made without InitCommonControlsEx.
void EnsureToolTipClass();

struct ToolTipTool {
    UINT flags = 0;
    HWND window = nullptr;
    UINT_PTR id = 0;
    RECT rect;
    HINSTANCE instance = nullptr;
    std::string text;           // UTF-8; empty for a callback or a resource id
    bool textCallback = false;  // LPSTR_TEXTCALLBACKW
    UINT textResource = 0;      // a string resource id given as the text
};
// The tools of a tooltip window in the order added; none once it is destroyed.
std::vector<ToolTipTool> ToolTipTools(HWND tooltip);
// Whether TTM_ACTIVATE last turned it on (off until then).
bool IsToolTipActive(HWND tooltip);

} // namespace Platform
