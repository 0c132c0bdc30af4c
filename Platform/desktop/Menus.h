// Pop-up menus: items with text, command, flags and sub-menus. Showing a menu
// records its tree; the command a test scripted is then sent to the owner as
// WM_COMMAND (posted), or none when nothing is scripted.
#pragma once

#include "Platform/core/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_SEPARATOR = 0x0800;

inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

namespace Platform {

[[nodiscard]] HMENU CreatePopupMenu();
// `idOrSubMenu` is the command, or the sub-menu's handle with MF_POPUP.
[[nodiscard]] BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSubMenu, std::string_view text);
// Destroys the menu and its sub-menus.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);

struct MenuItem {
    UINT flags = 0;
    UINT id = 0;
    std::string text;
    std::vector<MenuItem> subItems;
};
std::vector<MenuItem> MenuItems(HMENU menu);

// TPM_RETURNCMD: the scripted command is returned; else it is posted to `owner`.
[[nodiscard]] BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner);
// The tree of the last menu shown.
std::vector<MenuItem> LastShownMenu();
void ScriptMenuChoice(std::optional<UINT> command);

// The cursor's screen position, (0, 0) until someone moves it.
[[nodiscard]] BOOL GetCursorPos(POINT* point);
[[nodiscard]] BOOL SetCursorPos(int x, int y);

void ResetMenusForTest();

} // namespace Platform
