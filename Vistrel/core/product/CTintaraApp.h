// The framework application object of the display application. It is made
// once, before the program's entry point, and its construction fixes the
// framework flags the start-up routine reads and the process's DPI awareness,
// so every window of the program is made under that awareness.
#pragma once

#include "Platform/core/WinTypes.h"

namespace Lumira {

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

private:
    DWORD restartManagerSupportFlags_ = RestartManagerSupportRestart;
    bool startupLaunch_ = false;
};

} // namespace Lumira
