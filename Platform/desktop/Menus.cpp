#include "Platform/desktop/Menus.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/LastError.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/WindowMessages.h"

#include <map>
#include <mutex>

namespace Platform {

namespace {

struct Item {
    UINT flags = 0;
    UINT id = 0;
    std::string text;
    std::uintptr_t subMenu = 0;
};

struct MenuState {
    std::mutex mutex;
    std::map<std::uintptr_t, std::vector<Item>> menus;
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
    if (found == state.menus.end() || depth > 8) {
        return items;
    }
    for (const auto& item : found->second) {
        MenuItem out{item.flags, item.id, item.text, {}};
        if (item.flags & MF_POPUP) {
            out.subItems = TreeLocked(state, item.subMenu, depth + 1);
        }
        items.push_back(std::move(out));
    }
    return items;
}

void DestroyLocked(MenuState& state, std::uintptr_t menu, int depth)
{
    const auto found = state.menus.find(menu);
    if (found == state.menus.end() || depth > 8) {
        return;
    }
    const auto items = std::move(found->second);
    state.menus.erase(found);
    for (const auto& item : items) {
        if (item.flags & MF_POPUP) {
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
    if (flags & MF_POPUP) {
        item.subMenu = static_cast<std::uintptr_t>(idOrSubMenu);
    } else {
        item.id = static_cast<UINT>(idOrSubMenu);
    }
    found->second.push_back(std::move(item));
    return TRUE;
}

BOOL DestroyMenu(HMENU menu)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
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
    std::optional<UINT> choice;
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        if (state.menus.count(reinterpret_cast<std::uintptr_t>(menu)) == 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        state.lastShown = TreeLocked(state, reinterpret_cast<std::uintptr_t>(menu), 0);
        choice = state.scripted;
    }
    if (flags & TPM_RETURNCMD) {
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
