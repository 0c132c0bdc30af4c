/*
 * Builds popup menus, or extends the caller's, from the current state of the partition plug-in,
 * the window tracker and the layout tables. BuildPopup, AppendPartitionSection and
 * AppendWindowList first check that the partition window exists and make the menu current; the
 * item methods they call do neither. Layout pictures come from a cache keyed by file, while window
 * icon bitmaps are replaced with each new window list. One non-recursive mutex guards this shared
 * state, so it is held just for a look-up, a store or a swap, never while a picture is made or
 * deleted.
 */
#include "Vistrel/partition/windows/DPMenu.h"

#include "Vistrel/partition/IWindowTracker.h"
#include "Vistrel/partition/layout/LayoutTypes.h"
#include "Vistrel/partition/layout/PartitionLayoutIcons.h"
#include "Vistrel/partition/ScreenUtil.h"
#include "Vistrel/partition/WindowChecks.h"
#include "Vistrel/partition/windows/DPMainWindow.h"
#include "Vistrel/partition/windows/PartitionImages.h"

#include "Vistrel/core/features/IDesktopPartition.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/core/tables/LayoutIconTable.h"
#include "Vistrel/core/tables/ResourceStrings.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/Menus.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Monitors.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/gdiplus/GdiplusDrawing.h"
#include "Platform/gdiplus/GdiplusImages.h"
#include "Platform/gdiplus/GdiSurfaces.h"
#include "Platform/gdiplus/Icons.h"
#include "Platform/gdiplus/ShellFileInfo.h"

#include <map>
#include <mutex>
#include <vector>

namespace Lumira {

namespace {

using namespace Platform::Gdiplus;

// WindowIconBitmap returns both members set or both null. They are freed as a pair by
// ClearMenuBitmaps: the handle as a GDI object, the bitmap through GDI+.
struct WindowBitmap {
    GpBitmap* bitmap = nullptr;
    HBITMAP handle = nullptr;
};

// The process-wide part of the menus.
struct MenuState {
    std::mutex mutex;
    HMENU current = nullptr;
    // Layout pictures and the check image by file, made once: every menu
    // shows the same few, and a menu never owns its item bitmaps.
    std::map<std::string, HBITMAP> pictures;
    std::vector<WindowBitmap> windowBitmaps;
};

void ResetMenuState();

MenuState& State()
{
    static MenuState state;
    // The static initialiser runs once, on the first call, so the reset is registered only in a
    // process that touches this state.
    static const bool registered = (Platform::RegisterProcessReset(&ResetMenuState), true);
    (void)registered;
    return state;
}

void ResetMenuState()
{
    // Must come before the lock below: ClearMenuBitmaps takes the same mutex, which a thread
    // cannot lock twice.
    ClearMenuBitmaps();
    MenuState& state = State();
    std::map<std::string, HBITMAP> pictures;
    {
        std::lock_guard lock(state.mutex);
        // Swapped out first, so that no later look-up finds a handle the loop below is about to
        // delete.
        pictures.swap(state.pictures);
        state.current = nullptr;
    }
    for (auto& [file, picture] : pictures) {
        static_cast<void>(Platform::DeleteObject(picture));
    }
}

void SetCurrent(HMENU menu)
{
    MenuState& state = State();
    std::lock_guard lock(state.mutex);
    state.current = menu;
}

bool PartitionWindowExists()
{
    // The stored handle can outlast its window, so a null test alone is not enough.
    HWND window = DPMainWindow::Get();
    return window != nullptr && Platform::IsWindow(window);
}

IDesktopPartition* Partition() { return ExistingPluginAs<IDesktopPartition>(GetProduct(), PluginIds::Partition); }

IStorage* Storage() { return dynamic_cast<IStorage*>(GetProduct()); }

// Only a menu handle that is not one refuses an item; the caller's menu is one.
void Append(HMENU menu, UINT flags, UINT_PTR idOrSubMenu, std::string_view text)
{
    static_cast<void>(Platform::AppendMenu(menu, flags, idOrSubMenu, text));
}

void AppendPicture(HMENU menu, UINT flags, UINT command, HBITMAP picture)
{
    static_cast<void>(Platform::AppendMenu(menu, flags | MF_BITMAP, command, picture));
}

// A picture kept for the process; a file that cannot be read is tried again next time.
template <class Make>
HBITMAP Picture(const std::string& file, Make make)
{
    // An empty name never becomes a cache key, so names without a file do not end up sharing one
    // entry.
    if (file.empty()) {
        return nullptr;
    }
    MenuState& state = State();
    {
        std::lock_guard lock(state.mutex);
        if (auto found = state.pictures.find(file); found != state.pictures.end()) {
            return found->second;
        }
    }
    // Made outside the lock because it reads and converts a file. Two threads may both get here
    // for the same file; emplace below decides which picture stays.
    HBITMAP picture = make(Platform::Utf8ToUtf16(file));
    if (picture == nullptr) {
        return nullptr;
    }
    std::lock_guard lock(state.mutex);
    // Another thread may have made it meanwhile; the first one stays.
    auto [entry, added] = state.pictures.emplace(file, picture);
    // The cache kept the earlier picture, which other menus may already show, so the new one is
    // deleted here and the earlier handle returned.
    if (!added) {
        static_cast<void>(Platform::DeleteObject(picture));
    }
    return entry->second;
}

// The background is the ARGB colour the icon's transparent parts are blended with. The result is a
// copy: the GDI+ bitmap is disposed whether or not the conversion worked, the icon stays the
// caller's, and the caller owns the returned handle.
HBITMAP BitmapOfIcon(HICON icon, std::uint32_t background)
{
    GpBitmap* bitmap = nullptr;
    if (icon == nullptr || GdipCreateBitmapFromHICON(icon, &bitmap) != Ok) {
        return nullptr;
    }
    HBITMAP handle = nullptr;
    if (GdipCreateHBITMAPFromBitmap(bitmap, &handle, background) != Ok) {
        handle = nullptr;
    }
    GdipDisposeImage(bitmap);
    return handle;
}

// A layout's ".ico" at its default size over white.
HBITMAP LayoutPicture(std::string_view iconName)
{
    return Picture(ResolvePartitionImage(Storage(), iconName), [](const std::u16string& path) -> HBITMAP {
        HICON icon = static_cast<HICON>(Platform::LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
        HBITMAP picture = BitmapOfIcon(icon, DPMenu::PictureBackground);
        // The icon was loaded without LR_SHARED, so it has to be destroyed here; the picture no
        // longer depends on it.
        if (icon != nullptr) {
            Platform::DestroyIcon(icon);
        }
        return picture;
    });
}

HBITMAP CheckPicture()
{
    return Picture(ResolvePartitionImage(Storage(), DPMenu::CheckImage), [](const std::u16string& path) -> HBITMAP {
        GpBitmap* bitmap = nullptr;
        if (GdipCreateBitmapFromFile(path.c_str(), &bitmap) != Ok) {
            return nullptr;
        }
        HBITMAP handle = nullptr;
        // Unlike the layout pictures, the check image is converted with background 0, fully
        // transparent, and not over white.
        if (GdipCreateHBITMAPFromBitmap(bitmap, &handle, 0) != Ok) {
            handle = nullptr;
        }
        GdipDisposeImage(bitmap);
        return handle;
    });
}

// The window's small icon, its process image's, or the system's application
// icon; `owned` when the caller destroys it.
HICON WindowIcon(HWND window, bool& owned)
{
    owned = false;
    // An icon obtained this way still belongs to the window that answered, so owned stays false
    // and the caller must leave it alone.
    if (auto icon = reinterpret_cast<HICON>(Platform::SendMessage(window, WM_GETICON, ICON_SMALL, 0))) {
        return icon;
    }
    const std::u16string image = WindowChecks::GetWindowProcessImage(window);
    if (!image.empty()) {
        SHFILEINFOW info;
        if (Platform::SHGetFileInfoW(image.c_str(), 0, &info, sizeof(info), SHGFI_ICON | SHGFI_SMALLICON) != 0 &&
            info.hIcon != nullptr) {
            // SHGetFileInfoW creates a new icon for SHGFI_ICON, which leaks unless the caller
            // destroys it. The system icon used as the last resort is shared and must not be
            // destroyed.
            owned = true;
            return info.hIcon;
        }
    }
    return Platform::LoadIconW(nullptr, IDI_APPLICATION);
}

// The icon scaled into a 16 x 16 bitmap; none when any step fails.
WindowBitmap WindowIconBitmap(HICON icon)
{
    WindowBitmap made;
    GpBitmap* source = nullptr;
    if (icon == nullptr || GdipCreateBitmapFromHICON(icon, &source) != Ok) {
        return made;
    }
    GpBitmap* bitmap = nullptr;
    GpGraphics* graphics = nullptr;
    const int size = DPMenu::WindowIconSize;
    // The chain stops at the first failure and leaves the later pointers null, which is why the
    // cleanup tests bitmap and graphics one by one.
    bool drawn = GdipCreateBitmapFromScan0(size, size, &bitmap) == Ok &&
                 GdipGetImageGraphicsContext(bitmap, &graphics) == Ok &&
                 GdipDrawImageRectI(graphics, source, 0, 0, size, size) == Ok;
    // The graphics object draws into bitmap, so it goes before the bitmap is converted or
    // disposed.
    if (graphics != nullptr) {
        GdipDeleteGraphics(graphics);
    }
    GdipDisposeImage(source);
    HBITMAP handle = nullptr;
    drawn = drawn && GdipCreateHBITMAPFromBitmap(bitmap, &handle, DPMenu::PictureBackground) == Ok;
    if (!drawn) {
        if (bitmap != nullptr) {
            GdipDisposeImage(bitmap);
        }
        return made;
    }
    // The GDI+ bitmap is not disposed on success; it travels with its handle until
    // ClearMenuBitmaps frees both.
    made.bitmap = bitmap;
    made.handle = handle;
    return made;
}

// The screens the menus offer layouts for.
std::uint32_t ScreenCount()
{
    const int count = Platform::GetSystemMetrics(Platform::SM_CMONITORS);
    // A count of zero or less becomes 0, so the cast cannot turn a negative number into a huge
    // loop bound.
    return count > 0 ? static_cast<std::uint32_t>(count) : 0;
}

std::int32_t CurrentLayoutOf(std::uint32_t screen)
{
    const std::shared_ptr<IWindowTracker> tracker = CurrentWindowTracker();
    // Screens count from 1 here, as in AppendScreenLayouts. Without a tracker the layout is
    // reported as 0.
    return tracker ? tracker->GetLayoutType(screen) : 0;
}

// The label up to its first "(": "1 - Monitor(1234)" is offered as "1 - Monitor".
std::string ShortScreenName(DPMenu& menu, std::uint32_t screen)
{
    std::string name;
    menu.GetScreenMenuName(name, screen);
    if (const auto open = name.find('('); open != std::string::npos) {
        name.resize(open);
    }
    return name;
}

// Screens' lists under "Screen Layouts": each screen's own popup when there are several.
template <class FillList>
void AppendScreenLayouts(DPMenu& menu, HMENU target, FillList fill)
{
    // A popup appended with MF_POPUP is destroyed together with its parent menu, so the popups
    // made here need no cleanup of their own.
    HMENU layouts = Platform::CreatePopupMenu();
    const std::uint32_t screens = ScreenCount();
    for (std::uint32_t screen = 1; screen <= screens; ++screen) {
        // With one screen the list is the "Screen Layouts" popup itself and the items sit directly
        // in it; with three, three popups hang under it. Either way fill starts on an empty list,
        // which the position counter in AppendLayoutItems relies on.
        HMENU list = screens >= 2 ? Platform::CreatePopupMenu() : layouts;
        fill(list, screen);
        if (screens >= 2) {
            Append(layouts, MF_POPUP, reinterpret_cast<UINT_PTR>(list), ShortScreenName(menu, screen));
        }
    }
    Append(target, MF_POPUP, reinterpret_cast<UINT_PTR>(layouts), LoadResString(DPMenu::ScreenLayoutsString));
    Append(target, MF_STRING, DPMenu::IdentifyCommand, LoadResString(DPMenu::IdentifyString));
}

void AppendOnOffItem(HMENU menu, bool enabled)
{
    if (enabled) {
        Append(menu, MF_STRING, DPMenu::DisableCommand, LoadResString(DPMenu::DisableString));
    } else {
        Append(menu, MF_STRING, DPMenu::EnableCommand, LoadResString(DPMenu::EnableString));
    }
}

// "Find Windows" with its popup.
void AppendFindWindows(DPMenu& menu, HMENU target, bool withIcons)
{
    HMENU windows = Platform::CreatePopupMenu();
    menu.AppendWindowItems(windows, DPMenu::FirstWindowCommand, withIcons);
    Append(target, MF_POPUP, reinterpret_cast<UINT_PTR>(windows), LoadResString(DPMenu::FindWindowsString));
}

} // namespace

HMENU DPMenu::CurrentMenu()
{
    MenuState& state = State();
    std::lock_guard lock(state.mutex);
    // The handle is returned unchecked. The menu belongs to whoever built or passed it, and may
    // have been destroyed since.
    return state.current;
}

HMENU DPMenu::BuildPopup(HWND)
{
    if (!PartitionWindowExists()) {
        return nullptr;
    }
    HMENU menu = Platform::CreatePopupMenu();
    SetCurrent(menu);
    // AppendWindowList tests the partition window again; if the window has gone since the check
    // above, the popup holds just "Exit".
    AppendWindowList(menu);
    Append(menu, MF_STRING, ExitCommand, LoadResString(ExitString));
    return CurrentMenu();
}

HMENU DPMenu::AppendPartitionSection(HMENU menu, UINT flags)
{
    if (!PartitionWindowExists()) {
        return menu;
    }
    SetCurrent(menu);
    // The flags are tested one by one. TraySection is 1 + 2 + 4 = 7, so the tray gets "Find
    // Windows" without icons, as 8 is not set, then the layouts with the check image and a closing
    // separator.
    if (flags & WithWindowList) {
        AppendFindWindows(*this, menu, (flags & WithWindowIcons) != 0);
    }
    if (flags & WithLayouts) {
        AppendLayoutItems(menu, flags);
        Append(menu, MF_SEPARATOR, 0, "");
    }
    return menu;
}

HMENU DPMenu::AppendWindowList(HMENU menu)
{
    if (!PartitionWindowExists()) {
        return menu;
    }
    SetCurrent(menu);
    AppendFindWindows(*this, menu, true);
    return menu;
}

void DPMenu::AppendLayoutItems(HMENU menu, UINT flags)
{
    // When this is null, SetMenuItemBitmaps below gets two null bitmaps and Windows draws its
    // default check mark. Otherwise a ticked item shows the image and an unticked one shows
    // nothing.
    HBITMAP check = (flags & WithCheckImage) ? CheckPicture() : nullptr;
    IDesktopPartition* partition = Partition();
    const bool enabled = partition != nullptr && partition->IsEnabled();
    if (enabled) {
        std::vector<std::int32_t> offered;
        // Whatever a failed call left in the list is dropped, so the screens' lists come out
        // empty, not half filled.
        if (!partition->GetTemplateLayoutTypes(offered)) {
            offered.clear();
        }
        AppendScreenLayouts(*this, menu, [&](HMENU list, std::uint32_t screen) {
            const std::int32_t current = CurrentLayoutOf(screen);
            // Counts the items appended, not the types offered. If the second of three types has
            // no row, the first and third get positions 0 and 1; counting the skipped one would
            // put the bitmaps on the wrong item.
            UINT position = 0;
            for (const std::int32_t type : offered) {
                const LayoutIconEntry* row = FindPartitionLayoutIcon(type);
                if (row == nullptr) {
                    continue;
                }
                const bool checked = type == current;
                // On screen 2 a row command of 13313 becomes 2 x 30 + 13313 = 13373. Layout
                // commands run from 13313 to 13337, 25 numbers, so a stride of 30 keeps the
                // screens' ranges apart.
                AppendPicture(list, checked ? MF_CHECKED : 0, screen * DisplayCommandStride + row->command,
                              LayoutPicture(row->offIcon));
                // An item just appended is there.
                static_cast<void>(Platform::SetMenuItemBitmaps(list, position, MF_BYPOSITION, nullptr, check));
                ++position;
            }
        });
    }
    // Appended in both states, because with partitioning off it is the item that turns it on
    // again.
    AppendOnOffItem(menu, enabled);
}

void DPMenu::AppendLayoutTableItems(HMENU menu)
{
    IDesktopPartition* partition = Partition();
    const bool enabled = partition != nullptr && partition->IsEnabled();
    if (enabled) {
        AppendScreenLayouts(*this, menu, [&](HMENU list, std::uint32_t screen) {
            const std::int32_t current = CurrentLayoutOf(screen);
            UINT position = 0;
            for (const LayoutIconEntry& row : LayoutIconMenuRows()) {
                // The custom layout gets its own item after the loop, and the factory default gets
                // none in this menu.
                if (row.layout == CustomLayout || row.layout == FactoryDefaultLayout) {
                    continue;
                }
                AppendLayoutItem(list, screen * DisplayCommandStride, row.layout, position++,
                                 row.layout == current ? MF_CHECKED : 0);
            }
            const LayoutIconEntry* custom = FindLayoutIcon(CustomLayout);
            // The tracker reports a customised screen as CustomGrid, not as the table's
            // CustomLayout, so this item needs its own comparison. The same test picks the on or
            // off picture.
            const bool customised = current == LayoutTypes::CustomGrid;
            AppendPicture(list, customised ? MF_CHECKED : 0, CustomiseCommand,
                          LayoutPicture(customised ? custom->onIcon : custom->offIcon));
        });
    }
    AppendOnOffItem(menu, enabled);
}

void DPMenu::AppendWindowItems(HMENU menu, UINT firstCommand, bool withIcons)
{
    // The map is keyed by handle, so the items follow the order of the handles and not that of the
    // titles or of the windows on screen.
    std::map<HWND, std::string> windows;
    const std::shared_ptr<IWindowTracker> tracker = CurrentWindowTracker();
    if (!tracker || !tracker->EnumerateTopWindows(windows)) {
        windows.clear();
    }
    // Frees the previous list's icons even when this list has none. A menu built earlier with
    // icons must not be shown after this point.
    ClearMenuBitmaps();
    UINT command = firstCommand;
    for (const auto& [window, title] : windows) {
        // Commands past the last window number reach no window.
        if (command > firstCommand + MaxWindowIndex) {
            break;
        }
        Append(menu, MF_STRING, command, title);
        MENUITEMINFOW info;
        // The FALSE in the call below makes Windows take command as an item's identifier and not
        // as its position.
        info.fMask = MIIM_STATE | MIIM_CHECKMARKS | MIIM_DATA;
        info.dwItemData = reinterpret_cast<ULONG_PTR>(window);
        static_cast<void>(Platform::SetMenuItemInfoW(menu, command, FALSE, info));
        if (withIcons) {
            bool owned = false;
            HICON icon = WindowIcon(window, owned);
            const WindowBitmap made = WindowIconBitmap(icon);
            // The icon has been copied into the bitmap by now, so an owned one can go even if that
            // copy failed.
            if (owned) {
                Platform::DestroyIcon(icon);
            }
            if (made.bitmap != nullptr) {
                {
                    MenuState& state = State();
                    std::lock_guard lock(state.mutex);
                    state.windowBitmaps.push_back(made);
                }
                // The same bitmap is given for both check states: these items are appended
                // unticked, so one set for the ticked state alone would not show.
                static_cast<void>(Platform::SetMenuItemBitmaps(menu, command, MF_BYCOMMAND, made.handle, made.handle));
            }
        }
        // Advances whether or not an icon was made, which keeps the n-th window at firstCommand +
        // n.
        ++command;
    }
}

std::string& DPMenu::GetScreenMenuName(std::string& text, std::uint32_t display)
{
    // Cleared first, so a missing display plug-in or an unknown screen number yields an empty
    // label and not the caller's old text.
    text.clear();
    auto* displays = PluginAs<IDisplay>(GetProduct(), PluginIds::Displays);
    if (displays == nullptr) {
        return text;
    }
    // 0 is no screen here, not the current one.
    const std::uint32_t id = displays->GetScreenByNumber(display);
    if (id != 0) {
        ScreenUtil(displays).GetScreenName(id, text);
    }
    return text;
}

void DPMenu::AppendLayoutItem(HMENU menu, UINT base, std::int32_t layoutType, UINT, UINT flags)
{
    const LayoutIconEntry* row = FindLayoutIcon(layoutType);
    if (row == nullptr) {
        return;
    }
    // The caller passes the screen's share of the command as base, such as 60 for screen 2. The
    // off picture is used even when flags tick the item.
    AppendPicture(menu, flags, base + row->command, LayoutPicture(row->offIcon));
}

void ClearMenuBitmaps()
{
    MenuState& state = State();
    std::vector<WindowBitmap> bitmaps;
    {
        std::lock_guard lock(state.mutex);
        // Once the list is swapped out, each bitmap has a single owner, so two callers at once
        // cannot delete the same one twice.
        bitmaps.swap(state.windowBitmaps);
    }
    for (const WindowBitmap& made : bitmaps) {
        static_cast<void>(Platform::DeleteObject(made.handle));
        GdipDisposeImage(made.bitmap);
    }
}

} // namespace Lumira
