/*
 * Handles the hidden main window's messages. Each message goes to the application object first, if
 * one is set, and then to the switch here; WM_COMMAND goes on to a command handler that tries the
 * display modes before the window's own commands. Tray clicks, the registered hotkey message and
 * the end of the session are handled here too, and what nobody takes goes to the default
 * procedure.
 */
#include "Vistrel/core/shell/MainWndProc.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/events/WmNotificationArgs.h"
#include "Vistrel/core/features/IOsd.h"
#include "Vistrel/core/plugins/IPreference.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/plugins/WorkingFeature.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/shell/AboutDialog.h"
#include "Vistrel/core/shell/TrayMenu.h"
#include "Vistrel/core/shell/WindowCommands.h"
#include "Vistrel/core/tables/ResourceStrings.h"
#include "Vistrel/core/system/RegisteredWindowMessages.h"
#include "Vistrel/core/system/TaskTray.h"
#include "Vistrel/ui/Links.h"

#include "Platform/core/LastError.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Window.h"

#include <atomic>

namespace Lumira {

namespace WindowCommands {

// Several commands can share a mode: 1025, 1034 and 1035 all give 10. Mode 0 is a real result
// (1027 and 1033), so callers must test the optional itself and not its value.
std::optional<std::uint16_t> DisplayModeOf(WPARAM command)
{
    switch (command) {
    case 1025:
    case 1034:
    case 1035:
        return 10;
    case 1026:
    case 1037:
        return 12;
    case 1027:
    case 1033:
        return 0;
    case 1028:
        return 7;
    case 1029:
        return 9;
    case 1030:
        return 8;
    case 1036:
        return 11;
    case 1038:
        return 77;
    case 1039:
        return 13;
    case 1041:
        return 15;
    case 1042:
        return 3;
    case 1043:
        return 5;
    case 1044:
        return 6;
    default:
        return std::nullopt;
    }
}

} // namespace WindowCommands

namespace {

// Not owned. Start-up sets it before the window is created, so that creation messages reach the
// application too, and clears it after the window is destroyed.
std::atomic<App*> g_app{nullptr};

constexpr UINT HdrNoticeString = 168;
constexpr UINT ModeNoticeString = 169;
constexpr std::string_view HdrNoticeText = "Brightness cannot be adjusted when HDR is ON.";
constexpr std::string_view ModeNoticeText =
    "Brightness cannot be adjusted when in Norvik Brivo+ or Low Blue Light Modes.";

// An empty resource string counts as missing, so the balloon is given the built-in English text
// instead of a blank one.
std::string NoticeText(UINT id, std::string_view builtIn)
{
    const std::string text = LoadResString(id);
    return text.empty() ? std::string(builtIn) : text;
}

IProduct* Product() { return GetProduct(); }

void ShowUserInterface(HWND hwnd)
{
    if (IProduct* product = Product()) {
        if (auto* preferences = PluginAs<IPreference>(product, PluginIds::Preferences)) {
            preferences->GetTaskTrayMenu();
        }
    }
    // The system may refuse the foreground; the window is shown all the same.
    static_cast<void>(Platform::SetForegroundWindow(hwnd));
}

// The input switch of the product display's monitor; false when nothing switched it.
bool SwitchInput(WPARAM command)
{
    auto* osd = WorkingFeature<IOsd>(Product(), PluginIds::Osd);
    if (osd == nullptr) {
        return false;
    }
    // Every command other than SwitchToHdmi selects the computer input, so callers must pass only
    // the two switch commands.
    return command == WindowCommands::SwitchToHdmi ? osd->SwitchToExternalInput(0) : osd->SwitchToComputerInput(0);
}

// True when the command is one of the window's own.
bool OnCommand(HWND hwnd, WPARAM command)
{
    using namespace WindowCommands;
    // Runs before the switch below, so a new window command must not reuse a number from the mode
    // table; it would set a mode and never get to its case.
    if (auto mode = DisplayModeOf(command)) {
        if (!SetOsdDisplayMode(*mode)) {
            DebugPrintW("[MainWndProc] display mode %d not set: no on-screen-display plug-in took it.\n",
                        static_cast<int>(*mode));
        }
        // A mode that couldn't be set still counts as handled: the result says whose command it
        // is, not whether it worked.
        return true;
    }
    switch (command) {
    case HdrBrightnessNotice:
        if (!TaskTray::ShowBalloon(NoticeText(HdrNoticeString, HdrNoticeText))) {
            DebugPrintW("Failed to display tasktry message. Error Code = %d", static_cast<int>(Platform::GetLastError()));
        }
        return true;
    case ModeBrightnessNotice:
        if (!TaskTray::ShowBalloon(NoticeText(ModeNoticeString, ModeNoticeText))) {
            DebugPrintW("Failed to display Brightness Disabled message. Error Code = %d",
                        static_cast<int>(Platform::GetLastError()));
        }
        return true;
    case Exit:
    case ExitToo:
        // Only ends the message loop. The window, tray icon and plug-ins are still there at this
        // point and are taken down by InitInstance after the loop.
        Platform::PostQuitMessage(1);
        return true;
    case SupportPage:
        OpenSupportPage();
        return true;
    case UpgradePage:
        OpenUpgradePage();
        return true;
    case WindowCommands::About:
        // Modal: this call returns only after the dialog has ended, by its own timer after 4.5 s
        // or by being closed.
        ShowAboutDialog(hwnd);
        return true;
    case Show:
    case TrayShow:
    case AdvancedShow:
        ShowUserInterface(hwnd);
        return true;
    case SwitchToHdmi:
    case SwitchToPc:
        if (!SwitchInput(command)) {
            DebugPrintW("[MainWndProc] input switch %d not carried out: no on-screen-display plug-in did it.\n",
                        static_cast<int>(command));
        }
        return true;
    case ToggleInput:
        if (IProduct* product = Product()) {
            // The arguments live on the stack, so the pointer handed to the product is good only
            // during the call.
            const WmNotificationArgs args(ToggleInputMessage, 0, 0);
            product->OnSystemEvent(5, &args);
        }
        return true;
    case Nothing:
    case TrayNothing:
        return true;
    case Advanced:
        // Posting to our own live window is refused only when its queue is full.
        static_cast<void>(Platform::PostMessage(hwnd, WM_COMMAND, AdvancedShow, 0));
        return true;
    default:
        return false;
    }
}

} // namespace

void SetMainWindowApp(App* app) { g_app.store(app); }

LRESULT MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (App* app = g_app.load()) {
        // The application only observes: it can't stop the handling below, and it also sees
        // messages sent while the window is being created or destroyed.
        app->OnWindowMessage(message, wParam, lParam);
    }
    switch (message) {
    case WM_QUERYENDSESSION:
        return 1;
    case WM_ENDSESSION:
        Platform::PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED:
        DebugPrintW("WM_DPICHANGED\n");
        return 0;
    case WM_COMMAND:
        // The whole wParam is compared, high word included. An accelerator puts 1 there, so 1027
        // would arrive as 66563 and match no display mode.
        return OnCommand(hwnd, wParam) ? 0 : Platform::DefWindowProc(hwnd, message, wParam, lParam);
    case TaskTray::TrayCallbackMessage:
        return GlintIconNotify(hwnd, wParam, lParam);
    default:
        break;
    }
    // The id is assigned at run time and so can't be a case label. A failed registration gives 0,
    // which is also WM_NULL; without the first test such a message would bring up the user
    // interface.
    if (message != 0 && message == RegisteredWindowMessages::Get().hotkey) {
        // Posting to our own live window is refused only when its queue is full.
        static_cast<void>(Platform::PostMessage(hwnd, WM_COMMAND, WindowCommands::Show, 0));
        return 0;
    }
    return Platform::DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace Lumira
