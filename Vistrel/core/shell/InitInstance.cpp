// The whole life of the process: command line, single instance, hidden main
// window, platform check, product, language, announcements, message loop
// and the shutdown in its fixed order.
#include "Vistrel/core/product/CTintaraApp.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/IZentuService.h"
#include "Vistrel/core/plugins/IContextMenu.h"
#include "Vistrel/core/plugins/IPreference.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/shell/CommandLine.h"
#include "Vistrel/core/shell/CommandLineActions.h"
#include "Vistrel/core/shell/MainWndProc.h"
#include "Vistrel/core/shell/TrayMenu.h"
#include "Vistrel/core/shell/WindowCommands.h"
#include "Vistrel/core/system/AppRegistryValues.h"
#include "Vistrel/core/system/LanguageLibrary.h"
#include "Vistrel/core/system/RegisteredWindowMessages.h"
#include "Vistrel/core/system/TaskTray.h"
#include "Vistrel/plugins/service/ServiceClient.h"

#include "Tarnel/lists/PlatformLists.h"

#include "Platform/com/ComRuntime.h"
#include "Platform/desktop/ApplicationRestart.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Monitors.h"
#include "Platform/desktop/SharedWindows.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/display/DisplayDevices.h"
#include "Platform/gdiplus/GdiplusStartup.h"
#include "Platform/registry/Registry.h"
#include "Platform/registry/RegistryKey.h"

namespace Lumira {

namespace {

enum class LineOutcome { Continue, End };

// A main window that is gone has no one left to act on the command.
void PostCommand(HWND window, WPARAM command)
{
    static_cast<void>(Platform::PostMessage(window, WM_COMMAND, command, 0));
}

LineOutcome HandleCommandLine(CTintaraApp& app, const CommandLine& line)
{
    if (line.startupFolder) {
        app.SetStartupLaunch(true);
        if (GetRunAtStartup() == 0) {
            return LineOutcome::End;
        }
    }
    if (line.uninstall) {
        RunUninstall();
        return LineOutcome::End;
    }
    if (line.install) {
        RunInstall();
        return LineOutcome::End;
    }
    if (line.request == VistrelRequest::None) {
        return LineOutcome::Continue;
    }
    HWND running = FindRunningInstance();
    if (running == nullptr) {
        if (line.request != VistrelRequest::Startup) {
            return LineOutcome::End;
        }
        app.SetStartupLaunch(true);
        return GetRunAtStartup() == 0 ? LineOutcome::End : LineOutcome::Continue;
    }
    switch (line.request) {
    case VistrelRequest::SwitchToHdmi:
        DebugPrintA("Vistrel Request: switch input to hdmi.\n");
        PostCommand(running, WindowCommands::SwitchToHdmi);
        break;
    case VistrelRequest::SwitchToPc:
        DebugPrintA("Vistrel Request: switch input to pc.\n");
        PostCommand(running, WindowCommands::SwitchToPc);
        break;
    case VistrelRequest::ToggleInput:
        DebugPrintA("Vistrel Request: toggle input.\n");
        PostCommand(running, WindowCommands::ToggleInput);
        break;
    default:
        break;
    }
    return LineOutcome::Continue;
}

void RegisterMainClass()
{
    // A second start in another process finds this window and posts to it.
    Platform::ExportWindowClass(MainWindowClass);
    WNDCLASSEX windowClass;
    windowClass.lpfnWndProc = &MainWndProc;
    windowClass.lpszClassName = std::string(MainWindowClass);
    // A class already there serves the window the same.
    static_cast<void>(Platform::RegisterClassEx(windowClass));
}

// The desktop window's rectangle: the primary monitor's.
RECT DesktopRect()
{
    Platform::MONITORINFOEXA info;
    HMONITOR primary = Platform::MonitorFromPoint(POINT{0, 0}, Platform::MONITOR_DEFAULTTOPRIMARY);
    return primary != nullptr && Platform::GetMonitorInfoA(primary, &info) ? info.rcMonitor : RECT{};
}

bool AdapterIsStartupPlatform()
{
    Platform::DISPLAY_DEVICEW adapter;
    for (DWORD i = 0; Platform::EnumDisplayDevicesW(nullptr, i, &adapter, 0); ++i) {
        if (Tarnel::IdHoldsListEntry(adapter.DeviceID, Tarnel::StartupPlatformIds)) {
            return true;
        }
    }
    return false;
}

bool IsSupportedComputer()
{
    return AdapterIsStartupPlatform() || TestSystemInfo::ReadFeatureByte() || TestSystemInfo::IsTestMode();
}

void StoreMainWindow(HWND window)
{
    if (auto key = Platform::RegistryKey::Create(HKEY_CURRENT_USER, AppKeyPath)) {
        // A second start finds the window by its class first; the stored handle is the fallback.
        static_cast<void>(key->SetQword("HWND", static_cast<QWORD>(reinterpret_cast<std::uintptr_t>(window))));
    }
}

void HandleFirstRun(IProduct* product)
{
    if (!TestSystemInfo::IsSupportedPlatform()) {
        return;
    }
    auto key = Platform::RegistryKey::Create(HKEY_CURRENT_USER, AppKeyPath);
    const DWORD firstRun = key ? key->GetDword("FirstRun").value_or(1) : 1;
    if (firstRun == 0) {
        return;
    }
    const bool productDisplay = TestSystemInfo::IsProductDisplay(DisplayProbe::FromProduct(product), 0);
    if (product != nullptr) {
        if (auto* service = PluginAs<IZentuService>(product, PluginIds::DisplayService)) {
            service->ReportFirstRun(productDisplay ? 1 : 0);
        }
    }
    if (key) {
        // A mark that cannot be stored makes the next start a first run again.
        static_cast<void>(key->SetDword("FirstRun", 0));
    }
}

void RunMessageLoop()
{
    MSG message;
    while (Platform::GetMessage(&message, nullptr, 0, 0) > 0) {
        Platform::TranslateMessage(&message);
        Platform::DispatchMessage(&message);
    }
}

} // namespace

BOOL CTintaraApp::InitInstance()
{
    // The loader never searches the working folder, so there is no search
    // path to take it out of.
    // A failed start of COM shows in the calls that need it.
    static_cast<void>(Platform::CoInitialize());
    // Restart registration is a convenience; the program runs without it.
    static_cast<void>(Platform::RegisterApplicationRestart("startup_folder", RESTART_NO_HANG | RESTART_NO_REBOOT));

    const CommandLine line = ParseCommandLine(GetCommandLine());
    if (!line.Empty() && HandleCommandLine(*this, line) == LineOutcome::End) {
        Platform::CoUninitialize();
        return FALSE;
    }

    HWND running = FindRunningInstance();
    if (running == nullptr) {
        RegisterMainClass();
        running = FindRunningInstance();
    }
    if (running != nullptr) {
        DWORD processId = 0;
        Platform::GetWindowThreadProcessId(running, &processId);
        runningInstance_ = RunningInstance{processId, !IsStartupLaunch()};
        if (!IsStartupLaunch()) {
            // The system may refuse the foreground; the running instance is told to show itself below.
            static_cast<void>(Platform::SetForegroundWindow(running));
            // The window found, not the stored "HWND": a crashed run leaves a stale one behind.
            PostCommand(running, WindowCommands::Show);
        }
        Platform::CoUninitialize();
        return FALSE;
    }

    App* application = GetApplication();
    SetMainWindowApp(application);
    const RECT desktop = DesktopRect();
    HWND window = Platform::CreateWindowEx(0, MainWindowClass, MainWindowTitle, WS_POPUP, 0, 0,
                                           desktop.right - desktop.left, desktop.bottom - desktop.top, nullptr,
                                           nullptr, nullptr, this);
    if (window != nullptr) {
        SetMainWindow(window);
        if (application != nullptr) {
            application->SetMainWindow(window);
        }
        Platform::ShowWindow(window, SW_HIDE);
        // Only the three registered messages: WM_COMMAND from a lower-integrity
        // process would carry any command.
        RegisteredWindowMessages::AllowThroughFilter(window);
    }

    if (!IsSupportedComputer()) {
        DebugPrintW("[Vistrel Service] Vistrel Service is not supported on this system.\n");
        if (window != nullptr) {
            Platform::DestroyWindow(window);
        }
        SetMainWindowApp(nullptr);
        Platform::CoUninitialize();
        return FALSE;
    }

    Platform::Gdiplus::GdiplusStartupInput gdiplusInput;
    gdiplusInput.SuppressBackgroundThread = TRUE;
    Platform::Gdiplus::GdiplusStartupOutput gdiplusOutput;
    ULONG_PTR gdiplusToken = 0;
    ULONG_PTR gdiplusHookToken = 0;
    const bool gdiplusStarted =
        Platform::Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, &gdiplusOutput) == Platform::Gdiplus::Ok;
    if (gdiplusStarted && gdiplusOutput.NotificationHook != nullptr) {
        gdiplusOutput.NotificationHook(&gdiplusHookToken);
    }

    if (application != nullptr) {
        application->Init();
    }
    LoadLanguageLibrary();
    if (window != nullptr && application != nullptr) {
        AddTrayIcon(window);
        application->GetTaskTray().SetEntry(window, TaskTray::TrayIconId);
    }

    IProduct* product = GetProduct();
    if (product != nullptr) {
        if (auto* preferences = PluginAs<IPreference>(product, PluginIds::Preferences)) {
            preferences->GetTaskTrayMenu();
            preferences->GetRunAtStartup();
        }
    }
    StoreMainWindow(window);
    ServiceClient::NotifyAppState(1);
    HandleFirstRun(product);
    // The navigation sound is cosmetic.
    static_cast<void>(
        Platform::CoInternetSetFeatureEnabled(FEATURE_DISABLE_NAVIGATION_SOUNDS, SET_FEATURE_ON_PROCESS, TRUE));
    if (product != nullptr) {
        if (auto* menu = PluginAs<IContextMenu>(product, PluginIds::ContextMenu)) {
            menu->SetOwnerWindow(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window)));
            menu->Refresh();
        }
    }

    if (GetBeforeMessageLoop()) {
        GetBeforeMessageLoop()(window);
    }
    RunMessageLoop();
    if (GetAfterMessageLoop()) {
        GetAfterMessageLoop()();
    }

    StoreMainWindow(nullptr);
    ServiceClient::NotifyAppState(0);
    DestroyTrayMenu();
    AppInfo::ReleaseForShutdown();
    if (application != nullptr) {
        application->Exit();
    }
    if (window != nullptr) {
        RemoveTrayIcon(window);
        Platform::DestroyWindow(window);
    }
    SetMainWindowApp(nullptr);
    if (gdiplusStarted) {
        if (gdiplusOutput.NotificationUnhook != nullptr) {
            gdiplusOutput.NotificationUnhook(gdiplusHookToken);
        }
        Platform::Gdiplus::GdiplusShutdown(gdiplusToken);
    }
    FreeLanguageLibrary();
    Platform::CoUninitialize();
    return FALSE;
}

} // namespace Lumira
