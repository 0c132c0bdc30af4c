#include "Vistrel/partition/windows/PartitionWindow.h"

#include "Vistrel/partition/dispatch/PartitionMessageQueue.h"
#include "Vistrel/partition/layout/PartitionLayoutIcons.h"
#include "Vistrel/partition/windows/DPMainWindow.h"
#include "Vistrel/partition/windows/DPMenu.h"
#include "Vistrel/partition/windows/PartitionImages.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/IDesktopPartition.h"
#include "Vistrel/core/plugins/IPlugin.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/product/IApp.h"
#include "Vistrel/core/tables/ResourceStrings.h"

#include "Platform/core/Text.h"
#include "Platform/desktop/Menus.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/gdiplus/Icons.h"

#include <optional>
#include <string>

namespace Lumira {

namespace {

constexpr const char* WindowIconFile = "deskpart_titlemenu_old.ico";
// The "Find Windows" text is compared with at most this many characters read.
constexpr int MenuTextLimit = 100;

struct LayoutChoice {
    std::uint32_t display = 0;
    std::int32_t layoutType = 0;
};

// Screen n's item is n x 30 + its layout command; past an offset of 200 the
// number is a plain layout command of the current screen, or none.
std::optional<LayoutChoice> LayoutChoiceOf(UINT command)
{
    if (command < DPMenu::FirstLayoutCommand) {
        return std::nullopt;
    }
    const UINT offset = command - DPMenu::FirstLayoutCommand;
    LayoutChoice choice;
    UINT layoutCommand = command;
    if (offset <= DPMenu::MaxLayoutOffset) {
        choice.display = offset / DPMenu::DisplayCommandStride;
        layoutCommand = DPMenu::FirstLayoutCommand + offset % DPMenu::DisplayCommandStride;
    }
    const std::optional<std::int32_t> type = LayoutTypeOfCommand(layoutCommand);
    if (!type) {
        return std::nullopt;
    }
    choice.layoutType = *type;
    return choice;
}

// The window a "Find Windows" item names in the current menu; null when the
// popup or the item is not there.
HWND ListedWindow(UINT command)
{
    HMENU menu = DPMenu::CurrentMenu();
    const std::string wanted = LoadResString(DPMenu::FindWindowsString);
    const int count = Platform::GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        std::string text;
        Platform::GetMenuStringW(menu, static_cast<UINT>(position), &text, MenuTextLimit, MF_BYPOSITION);
        if (text != wanted) {
            continue;
        }
        HMENU windows = Platform::GetSubMenu(menu, position);
        MENUITEMINFOW info;
        info.fMask = MIIM_DATA;
        if (windows != nullptr && Platform::GetMenuItemInfoW(windows, command, FALSE, &info)) {
            return reinterpret_cast<HWND>(info.dwItemData);
        }
        return nullptr;
    }
    return nullptr;
}

// The application's own Exit, on the main window's thread: the shutdown stops
// this window's thread, so it cannot run here.
void PostApplicationExit(IProduct* product)
{
    IApp* app = product != nullptr ? product->GetApp() : nullptr;
    HWND window = nullptr;
    if (app == nullptr || !app->GetHandle(IApp::MainWindowHandle, window) || window == nullptr ||
        !Platform::PostMessage(window, WM_COMMAND, DPMenu::ApplicationExitCommand, 0)) {
        DebugPrintW("[OnPartitionCommand] Exit not posted: no main window to take it.\n");
    }
}

} // namespace

void RegisterPartitionWindowClass(HINSTANCE instance, IStorage* storage)
{
    WNDCLASSEX windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = PartitionWindowProc;
    windowClass.hInstance = instance;
    const std::string iconPath = ResolvePartitionImage(storage, WindowIconFile);
    if (!iconPath.empty()) {
        // A missing file leaves the class without an icon.
        windowClass.hIcon = static_cast<HICON>(
            Platform::LoadImageW(nullptr, Platform::Utf8ToUtf16(iconPath).c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
        windowClass.hIconSm = windowClass.hIcon;
    }
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1));
    windowClass.lpszClassName = DPMainWindow::ClassName;
    if (Platform::RegisterClassEx(windowClass) == 0 && windowClass.hIcon != nullptr) {
        // A class left by an earlier start of the plug-in in this process is used as it is.
        Platform::DestroyIcon(windowClass.hIcon);
    }
}

bool OnPartitionCommand(UINT message, WPARAM wParam, LPARAM, LRESULT& result)
{
    result = 0;
    IProduct* product = GetProduct();
    IPlugin* plugin = product != nullptr ? product->FindPlugin(PluginIds::Partition) : nullptr;
    auto* partition = dynamic_cast<IDesktopPartition*>(plugin);
    if (partition == nullptr || plugin->GetState() != IPlugin::Ready || message != WM_COMMAND) {
        return false;
    }
    const UINT command = static_cast<UINT>(wParam & 0xFFFF);
    if (command >= DPMenu::FirstWindowCommand && command <= DPMenu::FirstWindowCommand + DPMenu::MaxWindowIndex) {
        if (HWND window = ListedWindow(command)) {
            PartitionMessageQueue::Post({DP_MSG_ACTIVATE_WINDOW, reinterpret_cast<std::uintptr_t>(window), 0, 0});
        }
        return true;
    }
    if (const std::optional<LayoutChoice> choice = LayoutChoiceOf(command)) {
        partition->SetLayoutType(choice->display, choice->layoutType);
        return true;
    }
    switch (command) {
    case DPMenu::IdentifyCommand:
        partition->IdentifyGrids();
        return true;
    case DPMenu::ExitCommand:
        PostApplicationExit(product);
        return true;
    case DPMenu::CustomiseCommand:
        partition->ShowGridsDefault(0);
        return true;
    case DPMenu::EnableCommand:
        partition->SetEnabled(true);
        return false;
    case DPMenu::DisableCommand:
        partition->SetEnabled(false);
        return false;
    default:
        return false;
    }
}

LRESULT PartitionWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (OnPartitionCommand(message, wParam, lParam, result)) {
        return result;
    }
    if (message == WM_DESTROY) {
        // The plug-in stopped the dispatcher before it destroys its window;
        // what the menus kept for it goes with it.
        ClearMenuBitmaps();
        Platform::PostQuitMessage(0);
        return 0;
    }
    return Platform::DefWindowProc(window, message, wParam, lParam);
}

} // namespace Lumira
