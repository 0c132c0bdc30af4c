// Pop-up menus: items with text or a bitmap, command, flags, state, item data,
// check-mark bitmaps and sub-menus. Showing a menu records its tree; the
// command a test scripted is then sent to the owner as WM_COMMAND (posted), or
// none when nothing is scripted. Bitmaps are handles only: the menu neither
// owns nor reads them.
#pragma once

#include "Platform/core/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_BITMAP = 0x0004;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;

inline constexpr UINT MFS_CHECKED = 0x0008;

inline constexpr UINT MIIM_STATE = 0x0001;
inline constexpr UINT MIIM_CHECKMARKS = 0x0008;
inline constexpr UINT MIIM_DATA = 0x0020;
inline constexpr UINT MIIM_BITMAP = 0x0080;

inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

// Only the fields that the MIIM_ flags in `fMask` name are read or written;
// MFS_CHECKED is the one state kept.
struct MENUITEMINFOW {
    UINT cbSize = sizeof(MENUITEMINFOW);
    UINT fMask = 0;
    UINT fState = 0;
    HBITMAP hbmpChecked = nullptr;
    HBITMAP hbmpUnchecked = nullptr;
    ULONG_PTR dwItemData = 0;
    HBITMAP hbmpItem = nullptr;
};

namespace Platform {

[[nodiscard]] HMENU CreatePopupMenu();
// `idOrSubMenu` is the command, or the sub-menu's handle with MF_POPUP.
[[nodiscard]] BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSubMenu, std::string_view text);
// A picture item: MF_BITMAP with the bitmap in place of the text.
[[nodiscard]] BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSubMenu, HBITMAP bitmap);
// Destroys the menu and its sub-menus.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);

// `item` is a command, or a position from 0 when `byPosition`; a command is
// looked for in sub-menus too. FALSE for an unknown menu or item.
[[nodiscard]] BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info);
[[nodiscard]] BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW& info);
// MF_BYCOMMAND or MF_BYPOSITION in `flags`; the bitmaps shown beside an
// unchecked and a checked item.
[[nodiscard]] BOOL SetMenuItemBitmaps(HMENU menu, UINT item, UINT flags, HBITMAP unchecked, HBITMAP checked);
// -1 for an unknown menu.
[[nodiscard]] int GetMenuItemCount(HMENU menu);
// Null when the item at `position` opens no sub-menu.
[[nodiscard]] HMENU GetSubMenu(HMENU menu, int position);
// The item's text, at most `maxCount` - 1 characters of it, into `text`;
// returns the characters copied, 0 for an unknown item (`text` emptied).
int GetMenuStringW(HMENU menu, UINT item, std::string* text, int maxCount, UINT flags);

struct MenuItem {
    UINT flags = 0; // MF_CHECKED follows the item's state
    UINT id = 0;
    std::string text;
    HBITMAP bitmap = nullptr; // the picture of an MF_BITMAP item
    HBITMAP checkedBitmap = nullptr;
    HBITMAP uncheckedBitmap = nullptr;
    ULONG_PTR data = 0;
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
