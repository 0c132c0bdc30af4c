/*
 * Fixes the process's DPI awareness during construction, trying the per-monitor call first and the
 * User32 one when that gives no S_OK.
 */
#include "Vistrel/core/product/CTintaraApp.h"

#include "Vistrel/core/system/DpiApi.h"

#include "Platform/modules/ModuleLoader.h"

namespace Lumira {

namespace {

using SetProcessDPIAwareProc = BOOL (*)();

// SetProcessDPIAware of the system's "User32.dll".
void SetSystemDpiAware()
{
    HMODULE user32 = Platform::LoadLibrary("User32.dll", Platform::LoadScope::SystemFolder);
    if (user32 == nullptr) {
        return;
    }
    // Resolved at run time: without the export the awareness stays as it was.
    if (auto set = reinterpret_cast<SetProcessDPIAwareProc>(Platform::GetProcAddress(user32, "SetProcessDPIAware"))) {
        set();
    }
    // Balances the load whether or not the export was found; the pointer is not used past here.
    Platform::FreeLibrary(user32);
}

} // namespace

CTintaraApp::CTintaraApp() { ApplyDpiAwareness(); }

void CTintaraApp::ApplyDpiAwareness()
{
    DpiApi::SetProcessDpiAwarenessProc setAwareness = DpiApi::SetProcessDpiAwareness();
    if (setAwareness == nullptr) {
        setAwareness = DpiApi::Load();
    }
    if (setAwareness != nullptr && setAwareness(PROCESS_PER_MONITOR_DPI_AWARE) == S_OK) {
        return;
    }
    SetSystemDpiAware();
}

} // namespace Lumira
