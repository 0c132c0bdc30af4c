// The shell's test fixture: a fresh root and clock, the modules the program
// installs, every process-wide table the shell touches reset, and a window of
// the main class living on a thread of its own (a running instance that
// never handles its messages).
#pragma once

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/plugins/PluginID.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/shell/ExecutableStrings.h"
#include "Vistrel/core/shell/MainWndProc.h"
#include "Vistrel/core/shell/PageDialog.h"
#include "Vistrel/core/shell/TrayMenu.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/desktop/ApplicationRestart.h"
#include "Platform/desktop/Menus.h"
#include "Platform/desktop/NotifyIcons.h"
#include "Platform/desktop/OperationLog.h"
#include "Platform/desktop/SessionNotifications.h"
#include "Platform/desktop/ShellExecute.h"
#include "Platform/desktop/UserLanguage.h"
#include "Platform/desktop/WinEventHooks.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/devices/ServiceControlManager.h"
#include "Platform/display/GammaRamps.h"
#include "Platform/gdiplus/GdiplusStartup.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/registry/Registry.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/shm/MemoryProtection.h"
#include "Platform/testsupport/TempStateRoot.h"

#include "Simulators/machine/MachineBuilders.h"

#include <chrono>
#include <future>
#include <thread>

namespace Lumira::Testing {

class ShellTest : public Platform::Testing::PlatformTest {
protected:
    ShellTest()
    {
        Platform::InstallCrypt32Module();
        Platform::SetExecutableStrings(
            std::map<UINT, std::string>(ExecutableStrings().begin(), ExecutableStrings().end()));
        Platform::ClearDesktopOperations();
    }

    ~ShellTest() override
    {
        StopRunningInstance();
        PageDialogs::Detach();
        TestSystemInfo::ResetForTest();
        Platform::ResetGammaForTest();
        Platform::ResetServiceControlForTest();
        Platform::ResetNotifyIconsForTest();
        Platform::ResetMenusForTest();
        Platform::ResetWinEventHooksForTest();
        Platform::ResetSessionNotificationsForTest();
        Platform::ResetApplicationRestartForTest();
        Platform::ResetShellExecutionsForTest();
        Platform::Gdiplus::ResetGdiplusForTest();
        Platform::SetUserLanguageForTest(std::nullopt);
        Platform::SetSystemLanguageForTest(std::nullopt);
        Platform::ResetCurrentMachine();
        Platform::ResetModulesForTest();
        Platform::ResetProcessState();
    }

    static LRESULT IdleProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        return Platform::DefWindowProc(hwnd, message, wParam, lParam);
    }

    // A window of `className` on a thread that never takes its messages.
    HWND StartRunningInstance(std::string_view className = MainWindowClass)
    {
        auto made = std::make_shared<std::promise<HWND>>();
        auto madeFuture = made->get_future();
        runningThread_ = std::thread([this, className, made] {
            WNDCLASSEX windowClass;
            windowClass.lpfnWndProc = &IdleProc;
            windowClass.lpszClassName = std::string(className);
            ASSERT_TRUE(Platform::RegisterClassEx(windowClass));
            made->set_value(Platform::CreateWindowEx(0, className, MainWindowTitle, WS_POPUP, 0, 0, 0, 0, nullptr,
                                                    nullptr, nullptr, nullptr));
            release_.get_future().wait();
        });
        running_ = madeFuture.get();
        return running_;
    }

    void StopRunningInstance()
    {
        if (runningThread_.joinable()) {
            release_.set_value();
            runningThread_.join();
        }
    }

    // The commands posted to `window`, in order.
    static std::vector<WPARAM> CommandsPostedTo(HWND window)
    {
        std::vector<WPARAM> commands;
        for (const auto& op : Platform::DesktopOperations()) {
            if (op.operation == "PostMessage" && op.hwnd == window && op.message == WM_COMMAND && op.succeeded) {
                commands.push_back(op.wParam);
            }
        }
        return commands;
    }

    static bool AnyWindowCreatedOfMainClass()
    {
        for (const auto& op : Platform::DesktopOperations()) {
            if (op.operation == "CreateWindowEx" && op.text.find(MainWindowClass) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    static void SetUserDword(std::string_view name, DWORD value)
    {
        ASSERT_TRUE(Platform::RegistryKey::Create(HKEY_CURRENT_USER, "Software\\Lumira\\Norvik Vistrel")
                        ->SetDword(name, value));
    }

    // The graphics-card colour plug-in enumerates the displays on its worker
    // and waits on the test clock while it probes them: a test that times the
    // clock lets that end first.
    static void WaitForColourEnumeration(IProduct* product) { WaitForPluginReady(product, PluginIds::GraphicsColour); }

    // A plug-in that starts on its worker, bounded by real time; nothing when it was never made.
    static void WaitForPluginReady(IProduct* product, PluginID id)
    {
        IPlugin* plugin = product != nullptr ? product->FindPlugin(id) : nullptr;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (plugin != nullptr && plugin->GetState() != IPlugin::Ready && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::yield();
        }
    }

    static std::optional<Platform::RegistryKey> UserAppKey()
    {
        return Platform::RegistryKey::Open(HKEY_CURRENT_USER, "Software\\Lumira\\Norvik Vistrel");
    }

    // A machine whose one adapter carries `subSys` and drives one monitor.
    static void UseMachineWithSubsystem(std::uint32_t subSys)
    {
        Platform::SimulatedMachine machine;
        auto& adapter = Simulators::AddAdapter(
            machine, Simulators::MakeAdapter("gpu", "Graphics", 0x8086, 0x9A49, subSys));
        adapter.outputs.push_back(
            Simulators::MakeOutput(1, RECT{0, 0, 1920, 1080}, Simulators::MakeMonitor("panel", "NVK", 0x4E21, "Panel")));
        adapter.outputs.back().primary = true;
        ASSERT_TRUE(Platform::SetCurrentMachine(machine));
    }

    void MakeTestMarker()
    {
        std::filesystem::create_directories(Root() / "drive_c" / "ProgramData" / "NorvikVistrel.test");
    }

    HWND running_ = nullptr;

private:
    std::thread runningThread_;
    std::promise<void> release_;
};

} // namespace Lumira::Testing
