// The framework application object of the display application. It is made
// once, before the program's entry point, and its construction fixes the
// framework flags the start-up routine reads and the process's DPI awareness,
// so every window of the program is made under that awareness.
#pragma once

#include "Platform/core/WinTypes.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Lumira {

class App;

class CTintaraApp {
public:
    // Restart support only: no automatic saving, no recovery of documents.
    static constexpr DWORD RestartManagerSupportRestart = 1;

    CTintaraApp();
    virtual ~CTintaraApp() = default;
    CTintaraApp(const CTintaraApp&) = delete;
    CTintaraApp& operator=(const CTintaraApp&) = delete;

    DWORD GetRestartManagerSupportFlags() const { return restartManagerSupportFlags_; }
    // Set by the start-up routine for a launch at start-up.
    bool IsStartupLaunch() const { return startupLaunch_; }
    void SetStartupLaunch(bool startupLaunch) { startupLaunch_ = startupLaunch; }

    // Per-monitor awareness through "Shcore.dll"; when that is missing or
    // refuses (the awareness is fixed already), system awareness.
    static void ApplyDpiAwareness();

    // The whole life of the process (the shell's start-up); always FALSE.
    BOOL InitInstance();
    int ExitInstance() { return 0; }

    // The arguments after the program's name.
    void SetCommandLine(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
    const std::vector<std::string>& GetCommandLine() const { return arguments_; }
    // The application object that makes the product; InitInstance needs one.
    void SetApplication(App* application) { application_ = application; }
    App* GetApplication() const { return application_; }
    HWND GetMainWindow() const { return mainWindow_.load(); }
    void SetMainWindow(HWND window) { mainWindow_.store(window); }
    // Runs on the main thread right before the message loop (the program's
    // stop signals and tests use it).
    void SetBeforeMessageLoop(std::function<void(HWND)> hook) { beforeLoop_ = std::move(hook); }
    const std::function<void(HWND)>& GetBeforeMessageLoop() const { return beforeLoop_; }
    // Runs on the main thread right after the message loop, first of the
    // shutdown: what the hook before the loop started ends here, while the
    // product it may use still runs.
    void SetAfterMessageLoop(std::function<void()> hook) { afterLoop_ = std::move(hook); }
    const std::function<void()>& GetAfterMessageLoop() const { return afterLoop_; }

    // The instance that was running when this start ended for it; none when
    // this start found none.
    struct RunningInstance {
        DWORD processId = 0;
        bool askedToShow = false; // not for a launch at start-up
    };
    const std::optional<RunningInstance>& GetRunningInstance() const { return runningInstance_; }

private:
    std::vector<std::string> arguments_;
    App* application_ = nullptr;
    std::atomic<HWND> mainWindow_{nullptr};
    std::function<void(HWND)> beforeLoop_;
    std::function<void()> afterLoop_;
    std::optional<RunningInstance> runningInstance_;
    DWORD restartManagerSupportFlags_ = RestartManagerSupportRestart;
    bool startupLaunch_ = false;
};

} // namespace Lumira
