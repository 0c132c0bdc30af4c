/*
 * Models menus as lists of items in a map keyed by handle, with sub-menus linked by handle and not
 * nested. Functions lock the one mutex in State() and look items up through FindLocked, by
 * position in one menu or by command through the whole tree. Showing a menu stores a snapshot of
 * its tree and answers with the scripted choice, returned directly or posted to the owner as
 * WM_COMMAND. The same state holds the cursor position.
 */
#include "Platform/desktop/Menus.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/LastError.h"
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/WindowMessages.h"

#include <map>
#include <mutex>

namespace Platform {

namespace {

// With MF_POPUP in `flags`, `subMenu` is set and `id` stays 0; otherwise `id` is set and `subMenu`
// stays 0. Bitmaps are handles only and are not freed here.
struct Item {
    UINT flags = 0;
    UINT id = 0;
    std::string text;
    std::uintptr_t subMenu = 0;
    HBITMAP bitmap = nullptr;
    HBITMAP checked = nullptr;
    HBITMAP unchecked = nullptr;
    ULONG_PTR data = 0;
};

struct MenuState {
    std::mutex mutex;
    std::map<std::uintptr_t, std::vector<Item>> menus;
    // Only counts up, and ResetMenusForTest leaves it alone, so a handle from before a reset does
    // not come to name a new menu.
    std::uintptr_t next = 0x3E00;
    std::vector<MenuItem> lastShown;
    std::optional<UINT> scripted;
    POINT cursor;
};

MenuState& State()
{
    static MenuState state;
    static const bool registered = (RegisterProcessReset([] { ResetMenusForTest(); }), true);
    (void)registered;
    return state;
}

// Depth-bounded: a menu that holds itself is shown once.
std::vector<MenuItem> TreeLocked(MenuState& state, std::uintptr_t menu, int depth)
{
    std::vector<MenuItem> items;
    const auto found = state.menus.find(menu);
    // The root is depth 0, so at most nine levels are copied. This ends the recursion when menus
    // form a cycle; an unknown handle, such as a destroyed sub-menu, gives an empty list.
    if (found == state.menus.end() || depth > 8) {
        return items;
    }
    for (const auto& item : found->second) {
        MenuItem out{item.flags, item.id, item.text, item.bitmap, item.checked, item.unchecked, item.data, {}};
        if (item.flags & MF_POPUP) {
            out.subItems = TreeLocked(state, item.subMenu, depth + 1);
        }
        items.push_back(std::move(out));
    }
    return items;
}

// A command is looked for depth first through the sub-menus, as the system does.
Item* FindByCommandLocked(MenuState& state, std::uintptr_t menu, UINT command, int depth)
{
    const auto found = state.menus.find(menu);
    if (found == state.menus.end() || depth > 8) {
        return nullptr;
    }
    for (auto& item : found->second) {
        // A popup item itself never matches a command; only the items under it are tried. If they
        // hold no match, the search goes on with the next item.
        if (item.flags & MF_POPUP) {
            if (Item* inner = FindByCommandLocked(state, item.subMenu, command, depth + 1)) {
                return inner;
            }
        } else if (!(item.flags & MF_SEPARATOR) && item.id == command) {
            return &item;
        }
    }
    return nullptr;
}

// A command is searched for in sub-menus too, a position only in `menu` itself. The pointer leads
// into the menu's vector, so use it only while the lock is held and before items are appended or
// menus destroyed.
Item* FindLocked(MenuState& state, HMENU menu, UINT item, bool byPosition)
{
    const auto handle = reinterpret_cast<std::uintptr_t>(menu);
    if (!byPosition) {
        return FindByCommandLocked(state, handle, item, 0);
    }
    const auto found = state.menus.find(handle);
    if (found == state.menus.end() || item >= found->second.size()) {
        return nullptr;
    }
    return &found->second[item];
}

void DestroyLocked(MenuState& state, std::uintptr_t menu, int depth)
{
    const auto found = state.menus.find(menu);
    if (found == state.menus.end() || depth > 8) {
        return;
    }
    // The items are taken out and the entry erased before descending. A menu reached again through
    // a cycle is then already gone, which ends the recursion, and no iterator is used after deeper
    // calls have changed the map.
    const auto items = std::move(found->second);
    state.menus.erase(found);
    for (const auto& item : items) {
        if (item.flags & MF_POPUP) {
            // A sub-menu goes with its parent even if another menu also refers to it; that other
            // item then opens onto nothing.
            DestroyLocked(state, item.subMenu, depth + 1);
        }
    }
}

} // namespace

HMENU CreatePopupMenu()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const std::uintptr_t handle = state.next++;
    // Indexing creates the empty entry, which is what makes the handle valid.
    state.menus[handle];
    return reinterpret_cast<HMENU>(handle);
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSubMenu, std::string_view text)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto found = state.menus.find(reinterpret_cast<std::uintptr_t>(menu));
    if (found == state.menus.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Item item;
    item.flags = flags;
    item.text = (flags & MF_SEPARATOR) ? std::string() : std::string(text);
    // The one argument is a menu handle or a command id depending on the flag. The handle is not
    // looked up here; one that names no menu simply shows no sub-items.
    if (flags & MF_POPUP) {
        item.subMenu = static_cast<std::uintptr_t>(idOrSubMenu);
    } else {
        item.id = static_cast<UINT>(idOrSubMenu);
    }
    found->second.push_back(std::move(item));
    return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSubMenu, HBITMAP bitmap)
{
    // The text overload checks the handle and sets the last error, so a failure here needs no
    // error of its own.
    if (!AppendMenu(menu, flags | MF_BITMAP, idOrSubMenu, std::string_view())) {
        return FALSE;
    }
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.menus[reinterpret_cast<std::uintptr_t>(menu)].back().bitmap = bitmap;
    return TRUE;
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info)
{
    if (info == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const Item* found = FindLocked(state, menu, item, byPosition != FALSE);
    if (found == nullptr) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    // Only the fields named in `fMask` are written; the rest of the caller's record keeps its
    // values. Of the state, only the check mark is reported.
    if (info->fMask & MIIM_STATE) {
        info->fState = found->flags & MFS_CHECKED;
    }
    if (info->fMask & MIIM_CHECKMARKS) {
        info->hbmpChecked = found->checked;
        info->hbmpUnchecked = found->unchecked;
    }
    if (info->fMask & MIIM_DATA) {
        info->dwItemData = found->data;
    }
    if (info->fMask & MIIM_BITMAP) {
        info->hbmpItem = found->bitmap;
    }
    return TRUE;
}

BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW& info)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    Item* found = FindLocked(state, menu, item, byPosition != FALSE);
    if (found == nullptr) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    if (info.fMask & MIIM_STATE) {
        // Replaces the check bit alone. The other flags must survive, because MF_POPUP and
        // MF_SEPARATOR decide how the item is searched and shown.
        found->flags = (found->flags & ~MF_CHECKED) | (info.fState & MFS_CHECKED);
    }
    if (info.fMask & MIIM_CHECKMARKS) {
        found->checked = info.hbmpChecked;
        found->unchecked = info.hbmpUnchecked;
    }
    if (info.fMask & MIIM_DATA) {
        found->data = info.dwItemData;
    }
    if (info.fMask & MIIM_BITMAP) {
        found->bitmap = info.hbmpItem;
    }
    return TRUE;
}

BOOL SetMenuItemBitmaps(HMENU menu, UINT item, UINT flags, HBITMAP unchecked, HBITMAP checked)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    Item* found = FindLocked(state, menu, item, (flags & MF_BYPOSITION) != 0);
    if (found == nullptr) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    // Both are replaced on each call, so passing null for one clears it.
    found->unchecked = unchecked;
    found->checked = checked;
    return TRUE;
}

int GetMenuItemCount(HMENU menu)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto found = state.menus.find(reinterpret_cast<std::uintptr_t>(menu));
    if (found == state.menus.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    // Counts this menu's own items, separators included, but not those of sub-menus.
    return static_cast<int>(found->second.size());
}

HMENU GetSubMenu(HMENU menu, int position)
{
    // Rejected before the cast to UINT, which would turn -1 into a huge position.
    if (position < 0) {
        return nullptr;
    }
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const Item* found = FindLocked(state, menu, static_cast<UINT>(position), true);
    if (found == nullptr || !(found->flags & MF_POPUP)) {
        return nullptr;
    }
    return reinterpret_cast<HMENU>(found->subMenu);
}

int GetMenuStringW(HMENU menu, UINT item, std::string* text, int maxCount, UINT flags)
{
    if (text == nullptr) {
        return 0;
    }
    // Cleared before the lookup, so a missing item or too small a `maxCount` leaves an empty text,
    // not the caller's old one.
    text->clear();
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const Item* found = FindLocked(state, menu, item, (flags & MF_BYPOSITION) != 0);
    // `maxCount` includes the terminating zero, so 1 leaves no room for a character.
    if (found == nullptr || maxCount <= 1) {
        return 0;
    }
    // Characters, not bytes: a cut never splits a UTF-8 sequence.
    int copied = 0;
    std::size_t end = 0;
    // Each pass takes one whole character. For "aéb" (bytes 61 C3 A9 62) and `maxCount` 3, the
    // first pass ends at byte 1 and the second at byte 3; the text is "aé" and the result 2.
    while (end < found->text.size() && copied < maxCount - 1) {
        ++end;
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are taken along with its first
        // byte.
        while (end < found->text.size() && (static_cast<unsigned char>(found->text[end]) & 0xC0) == 0x80) {
            ++end;
        }
        ++copied;
    }
    text->assign(found->text, 0, end);
    return copied;
}

BOOL DestroyMenu(HMENU menu)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Checked here because DestroyLocked passes over an unknown handle silently, as it must for
    // sub-menus that are already gone.
    if (state.menus.count(reinterpret_cast<std::uintptr_t>(menu)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DestroyLocked(state, reinterpret_cast<std::uintptr_t>(menu), 0);
    return TRUE;
}

BOOL IsMenu(HMENU menu)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.menus.count(reinterpret_cast<std::uintptr_t>(menu)) != 0 ? TRUE : FALSE;
}

std::vector<MenuItem> MenuItems(HMENU menu)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return TreeLocked(state, reinterpret_cast<std::uintptr_t>(menu), 0);
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int, int, HWND owner)
{
    // Copied out under the lock so that PostMessage is called after the mutex is released.
    std::optional<UINT> choice;
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        if (state.menus.count(reinterpret_cast<std::uintptr_t>(menu)) == 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // A copy, so LastShownMenu still gives the menu as it was shown after it is changed or
        // destroyed. It is stored even when nothing is chosen.
        state.lastShown = TreeLocked(state, reinterpret_cast<std::uintptr_t>(menu), 0);
        // The choice is not used up: each later menu gets the same one until ScriptMenuChoice or a
        // reset replaces it. It is not checked against the menu's items.
        choice = state.scripted;
    }
    if (flags & TPM_RETURNCMD) {
        // 0 stands for no choice, so a scripted command 0 looks the same to the caller.
        return choice ? static_cast<BOOL>(*choice) : 0;
    }
    // A choice that cannot reach its owner is a menu that did nothing.
    return !choice || PostMessage(owner, WM_COMMAND, *choice, 0) ? TRUE : FALSE;
}

std::vector<MenuItem> LastShownMenu()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.lastShown;
}

void ScriptMenuChoice(std::optional<UINT> command)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // No value means that the user dismisses the menu without choosing.
    state.scripted = command;
}

BOOL GetCursorPos(POINT* point)
{
    if (point == nullptr) {
        return FALSE;
    }
    auto& state = State();
    std::lock_guard lock(state.mutex);
    *point = state.cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.cursor = POINT{x, y};
    return TRUE;
}

// Makes every existing handle unknown, drops the snapshot and the scripted choice, and puts the
// cursor back to its initial position. It also serves as the process reset handler that State()
// registers.
void ResetMenusForTest()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.menus.clear();
    state.lastShown.clear();
    state.scripted.reset();
    state.cursor = POINT{};
}

} // namespace Platform
