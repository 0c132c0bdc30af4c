/*
 * Answers theme queries with a single fixed handle, given only to existing windows that ask for
 * the "WINDOW" class. Nothing is allocated, so closing only checks the handle.
 */
#include "Platform/desktop/Themes.h"

#include "Platform/core/Text.h"
#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/Window.h"

#include <cstdint>

namespace Platform {

namespace {

// One theme data object stands for the "WINDOW" class of every window.
const HTHEME kWindowTheme = reinterpret_cast<HTHEME>(static_cast<std::uintptr_t>(0x7E5E0001));

// Tries the names from left to right: "BUTTON;Window" fails on the first 6 characters, drops 7
// with the separator, then matches. Blanks are not trimmed.
bool NamesWindowClass(std::string_view classList)
{
    while (!classList.empty()) {
        const std::size_t end = classList.find(';');
        if (EqualsIgnoreCase(classList.substr(0, end), "WINDOW")) {
            return true;
        }
        if (end == std::string_view::npos) {
            break;
        }
        classList.remove_prefix(end + 1);
    }
    return false;
}

} // namespace

HTHEME OpenThemeData(HWND hwnd, std::string_view classList)
{
    return IsWindow(hwnd) && NamesWindowClass(classList) ? kWindowTheme : nullptr;
}

HRESULT CloseThemeData(HTHEME theme) { return theme == kWindowTheme ? S_OK : E_HANDLE; }

BOOL IsThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int /*state*/)
{
    return theme == kWindowTheme && part == WP_FRAME && CurrentDesktop()->frameTransparent ? TRUE : FALSE;
}

} // namespace Platform
