/*
 * Puts the program's icon in the notification area and answers its clicks. AddTrayIcon names the
 * callback message, and GlintIconNotify handles the mouse message that comes with it: the left
 * button posts the Show command, the right button builds a fresh menu and opens it at the cursor.
 * The menu depends on the current display and on the mode the plug-ins last knew, so it is rebuilt
 * for each such click. One handle, g_menu, holds it under g_menuMutex until the next build or
 * DestroyTrayMenu.
 */
#include "Vistrel/core/shell/TrayMenu.h"

#include "Platform/core/ProcessReset.h"
#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/IAppSync.h"
#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/features/IOsd.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/shell/WindowCommands.h"
#include "Vistrel/core/system/AppRegistryValues.h"
#include "Vistrel/core/system/TaskTray.h"
#include "Vistrel/core/tables/DisplayModeItems.h"
#include "Vistrel/core/tables/ResourceStrings.h"
#include "Vistrel/partition/windows/DPMenu.h"

#include "Platform/desktop/Menus.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/NotifyIcons.h"
#include "Platform/desktop/Window.h"

#include <atomic>
#include <mutex>
#include <string_view>

namespace Lumira {

namespace {

constexpr LPARAM LeftButtonDown = 0x0201;
constexpr LPARAM RightButtonUp = 0x0204;

std::mutex g_menuMutex;
HMENU g_menu = nullptr;

// Only a menu that is not one refuses an item, and every menu here was just made.
void Append(HMENU menu, UINT flags, UINT_PTR idOrSubMenu, std::string_view text)
{
    static_cast<void>(Platform::AppendMenu(menu, flags, idOrSubMenu, text));
}

// An item is checked when its mode equals current; callers pass 0 when the mode could not be read.
void Item(HMENU menu, const DisplayModeItem& item, std::uint16_t current)
{
    Append(menu, MF_STRING | (item.mode == current ? MF_CHECKED : 0), item.command, LoadResString(item.text));
}

void Separator(HMENU menu) { Append(menu, MF_SEPARATOR, 0, ""); }

void AddModes(HMENU menu, const DisplayProbe& probe, std::uint32_t index, std::uint16_t current)
{
    for (const DisplayModeItem& item : OfferedDisplayModes(probe, index)) {
        Item(menu, item, current);
    }
}

void AddPlatformModes(HMENU menu, const DisplayProbe& probe, std::uint32_t index)
{
    std::uint16_t type = 0, maximum = 0, current = 0;
    // The plug-in's known mode: a read from the monitor would hold the menu behind the DDC queue.
    if (auto* osd = PluginAs<IOsd>(GetProduct(), PluginIds::Osd)) {
        if (!osd->GetValue(index, VcpCode::DisplayMode, type, maximum, current)) {
            current = 0;
        }
    }
    // The submenu is attached before it is filled, which works because the parent refers to it by
    // handle. From then on it belongs to the parent: destroying g_menu destroys the submenu too,
    // so no separate handle is kept.
    HMENU modes = Platform::CreatePopupMenu();
    auto* appSync = PluginAs<IAppSync>(GetProduct(), PluginIds::AppSync);
    // An enabled app sync grays the whole submenu; a missing plug-in counts as not enabled.
    const bool gray = appSync != nullptr && appSync->IsEnabled();
    Append(menu, MF_POPUP | (gray ? MF_GRAYED : 0), reinterpret_cast<UINT_PTR>(modes), LoadResString(154));
    AddModes(modes, probe, index, current);
    Separator(menu);
}

void AddOtherComputerItems(HMENU menu, const DisplayProbe& probe, std::uint32_t index)
{
    Append(menu, MF_STRING, WindowCommands::SwitchToHdmi, LoadResString(152));
    Separator(menu);
    Append(menu, MF_STRING, WindowCommands::Advanced, LoadResString(153));
    Separator(menu);
    std::int32_t minimum = 0, maximum = 0, current = 0;
    auto* ddc = PluginAs<IDdc>(GetProduct(), PluginIds::Ddc);
    // From the cache: a display-mode write queued on the DDC worker takes seconds.
    if (ddc == nullptr || !ddc->GetCachedVCP(index, VcpCode::DisplayMode, minimum, maximum, current)) {
        current = 0;
    }
    if (!TestSystemInfo::HasAllInOnePanel(probe)) {
        return;
    }
    const auto mode = static_cast<std::uint16_t>(current);
    Item(menu, DisplayModeItems::LowBlueLight, mode);
    HMENU modes = Platform::CreatePopupMenu();
    Append(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(modes), LoadResString(154));
    AddModes(modes, probe, index, mode);
    Separator(menu);
}

} // namespace

HMENU BuildTrayMenu(HWND hwnd)
{
    static const bool registered = (Platform::RegisterProcessReset(&DestroyTrayMenu), true);
    (void)registered;
    // The system may refuse the foreground; the menu opens all the same.
    static_cast<void>(Platform::SetForegroundWindow(hwnd));
    // Held until the return, through the plug-in queries too. The mutex is not recursive, so
    // nothing called from here may reach GetTrayMenu or DestroyTrayMenu on this thread.
    std::lock_guard lock(g_menuMutex);
    if (g_menu != nullptr) {
        // A handle returned by an earlier build is dead from here on, and its submenus go with it.
        Platform::DestroyMenu(g_menu);
    }
    g_menu = Platform::CreatePopupMenu();
    // Only the product's own adapters partition the desktop; the section needs the partition window.
    if (TestSystemInfo::HasProductAdapter()) {
        static_cast<void>(DPMenu().AppendPartitionSection(g_menu, DPMenu::TraySection));
    }
    const DisplayProbe probe = DisplayProbe::FromProduct(GetProduct());
    const std::uint32_t index = TestSystemInfo::GetProductDisplayIndex(probe);
    if (TestSystemInfo::IsSupportedPlatform()) {
        // A nonzero value leaves the mode submenu out, so About and Exit then follow directly
        // after the partition section, if there is one.
        if (GetDisableColorSpaceByHDR() == 0) {
            AddPlatformModes(g_menu, probe, index);
        }
    } else {
        AddOtherComputerItems(g_menu, probe, index);
    }
    Append(g_menu, MF_STRING, WindowCommands::About, LoadResString(104));
    Append(g_menu, MF_STRING, WindowCommands::Exit, LoadResString(103));
    return g_menu;
}

LRESULT GlintIconNotify(HWND hwnd, WPARAM, LPARAM lParam)
{
    // The whole lParam is compared, which fits the default notification format, where it carries
    // the mouse message alone. If NIM_SETVERSION chose version 4, the high word would hold the
    // icon id and neither comparison would match.
    if (lParam == LeftButtonDown) {
        if (!Platform::SetForegroundWindow(hwnd)) {
            DebugPrintW("[GlintIconNotify] failed to SetForegroundWindow. Window handle = %x.\n",
                        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(hwnd)));
        }
        // Posting to our own live window is refused only when its queue is full.
        static_cast<void>(Platform::PostMessage(hwnd, WM_COMMAND, WindowCommands::Show, 0));
    } else if (lParam == RightButtonUp) {
        // The menu still belongs to g_menu and must not be destroyed here after use. BuildTrayMenu
        // has released the lock by now, so it is not held while the menu is open.
        HMENU menu = BuildTrayMenu(hwnd);
        POINT cursor;
        // Only a null output is refused.
        static_cast<void>(Platform::GetCursorPos(&cursor));
        // A menu that cannot be shown leaves the user to click again.
        static_cast<void>(Platform::TrackPopupMenuEx(menu, TPM_RIGHTBUTTON, cursor.x, cursor.y, hwnd));
    }
    return 1;
}

HMENU GetTrayMenu()
{
    std::lock_guard lock(g_menuMutex);
    return g_menu;
}

void DestroyTrayMenu()
{
    std::lock_guard lock(g_menuMutex);
    if (g_menu != nullptr) {
        Platform::DestroyMenu(g_menu);
        // Cleared so that a second call does nothing and the next build does not destroy the same
        // handle again.
        g_menu = nullptr;
    }
}

bool AddTrayIcon(HWND hwnd)
{
    NOTIFYICONDATAW data;
    data.hWnd = hwnd;
    // The window and this id together identify the icon, so RemoveTrayIcon has to pass the same
    // pair.
    data.uID = TaskTray::TrayIconId;
    data.uFlags = NIF_MESSAGE | NIF_TIP;
    data.uCallbackMessage = TaskTray::TrayCallbackMessage;
    data.szTip = u"Norvik Vistrel";
    return Platform::Shell_NotifyIconW(NIM_ADD, data) != FALSE;
}

void RemoveTrayIcon(HWND hwnd)
{
    NOTIFYICONDATAW data;
    data.hWnd = hwnd;
    data.uID = TaskTray::TrayIconId;
    // An icon already gone needs no delete.
    static_cast<void>(Platform::Shell_NotifyIconW(NIM_DELETE, data));
}

} // namespace Lumira
