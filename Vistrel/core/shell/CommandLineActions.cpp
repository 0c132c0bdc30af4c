/*
 * Carries out the install and uninstall switches and finds the window of a running instance.
 * Uninstalling is a fixed sequence in which a step that fails doesn't stop the next: end the
 * instance, reset the ramps, delete the keys. The window class is the only link to the other
 * process, both for finding it and for seeing that it has gone.
 */
#include "Vistrel/core/shell/CommandLineActions.h"

#include "Vistrel/core/shell/MainWndProc.h"
#include "Vistrel/core/shell/ShellProtocol.h"
#include "Vistrel/core/system/AppRegistryValues.h"
#include "Vistrel/core/system/ClientId.h"

#include "Platform/core/Clock.h"
#include "Platform/core/DebugOutput.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Window.h"
#include "Platform/display/DisplayDevices.h"
#include "Platform/display/GammaRamps.h"
#include "Platform/registry/Registry.h"
#include "Platform/registry/RegistryKey.h"

namespace Lumira {

namespace {

constexpr int QuitWaitSteps = 150;
constexpr Platform::Milliseconds QuitWaitStep{100};

void EndRunningInstance()
{
    // Remembers which of the two classes matched, so that the wait below polls for that same
    // class.
    std::string_view className = MainWindowClass;
    HWND running = Platform::FindWindow(className, std::nullopt);
    if (running == nullptr) {
        className = OldMainWindowClass;
        running = Platform::FindWindow(className, std::nullopt);
    }
    if (running == nullptr) {
        return;
    }
    // The wait below looks for the window itself.
    static_cast<void>(Platform::PostMessage(running, WM_QUIT, 0, 0));
    Platform::GetClock().SleepFor(QuitWaitStep);
    // Ends early once no window of the class is found, at the latest after 150 steps of 100 ms.
    // Running out of steps isn't reported, and the uninstall then goes on beside the instance.
    for (int step = 0; step < QuitWaitSteps && Platform::FindWindow(className, std::nullopt) != nullptr; ++step) {
        Platform::GetClock().SleepFor(QuitWaitStep);
    }
}

void ResetGammaRamps()
{
    const Platform::GammaRamp identity = Platform::IdentityGammaRamp();
    Platform::DISPLAY_DEVICEA adapter;
    // The index runs over all adapters until the enumeration fails, so a detached one is skipped
    // rather than ending the loop.
    for (DWORD i = 0; Platform::EnumDisplayDevicesA(nullptr, i, &adapter, 0); ++i) {
        if ((adapter.StateFlags & Platform::DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) == 0) {
            continue;
        }
        if (HDC dc = Platform::CreateDC("", adapter.DeviceName)) {
            // Uninstalling goes on for every adapter whatever one refuses.
            static_cast<void>(Platform::SetDeviceGammaRamp(dc, identity));
            Platform::DeleteDC(dc);
        }
    }
}

void RemoveOldProtocol()
{
    HKEY key = nullptr;
    if (Platform::RegOpenKeyEx(HKEY_CLASSES_ROOT, "lumiracommand", &key) != ERROR_SUCCESS) {
        return;
    }
    // Deepest key first: RegDeleteKey refuses a key that still has subkeys, so "shell" can go only
    // after "shell\open", and that only after its "command".
    for (const char* subKey : {"shell\\open\\command", "shell\\open", "shell", "DefaultIcon"}) {
        // The parent's own delete below reports what is left.
        static_cast<void>(Platform::RegDeleteKey(key, subKey));
    }
    Platform::RegCloseKey(key);
    if (Platform::RegDeleteKey(HKEY_CLASSES_ROOT, "lumiracommand") != ERROR_SUCCESS) {
        Platform::OutputDebugText("Failed to remove pluggable protocol handler.");
    }
}

} // namespace

HWND FindRunningInstance()
{
    // Looks for the current class only; a window of the old class is found by the uninstall alone.
    HWND found = Platform::FindWindow(MainWindowClass, std::nullopt);
    return found != nullptr && Platform::IsWindow(found) ? found : nullptr;
}

void RunInstall()
{
    Vistrel_Protocol().Register();
    if (auto key = Platform::RegistryKey::Create(HKEY_LOCAL_MACHINE, ClientIdKeyPath())) {
        // The install goes on without the marker when the machine hive refuses it (not elevated).
        static_cast<void>(key->SetDword("Supported", 1));
    }
    EnsureClientId();
}

void RunUninstall()
{
    // Comes before the ramp reset, so that a ramp the instance sets while it shuts down is
    // overwritten by the identity ramp.
    EndRunningInstance();
    ResetGammaRamps();
    // Uninstalling goes on; a key left behind is harmless.
    static_cast<void>(Platform::RegDeleteKey(HKEY_LOCAL_MACHINE, ClientIdKeyPath()));
    RemoveOldProtocol();
}

} // namespace Lumira
