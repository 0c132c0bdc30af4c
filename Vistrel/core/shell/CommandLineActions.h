// What the command line's switches do before any window exists.
#pragma once

#include "Platform/core/WinTypes.h"

namespace Lumira {

// "-install": the URL protocol, the usage-reporting key with "Supported" = 1
// and a client identifier.
void RunInstall();

// "uninstall": ends a running instance (WM_QUIT, then up to 15.1 s on the
// clock), resets every attached adapter to the identity ramp, deletes the
// usage-reporting key and the obsolete "lumiracommand" protocol.
void RunUninstall();

// A window of the main class, or null.
HWND FindRunningInstance();

} // namespace Lumira
