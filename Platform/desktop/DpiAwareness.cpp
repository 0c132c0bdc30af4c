/*
 * Answers DPI questions from the virtual desktop and the machine's data, and keeps this process's
 * own awareness in one atomic that can be set once between resets. GetDpiForWindow joins the
 * parts: it finds the awareness and rectangle behind a window, picks a monitor from them and asks
 * GetDpiForMonitor through EffectiveDpi. The two install functions enter the calls in the module
 * registry, where a lookup by name finds them.
 */
#include "Platform/desktop/DpiAwareness.h"

#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/Monitors.h"
#include "Platform/desktop/ProcessImages.h"
#include "Platform/desktop/ThreadIds.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/detail/VirtualWindows.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/modules/ModuleLoader.h"

#include <atomic>
#include <cmath>

namespace Platform {

namespace {

// Lies outside the valid values 0 to 2, so "not set" stays distinct from a chosen "unaware": both
// read as 0 through OwnAwareness, but after SetProcessDpiAwareness(0) a second call is denied.
constexpr int kAwarenessUnset = -1;
std::atomic<int> g_awareness{kAwarenessUnset};
const bool g_awarenessReset = (RegisterProcessReset([] { g_awareness = kAwarenessUnset; }), true);

int OwnAwareness()
{
    const int awareness = g_awareness.load();
    return awareness == kAwarenessUnset ? PROCESS_DPI_UNAWARE : awareness;
}

// Pixels per inch of the monitor's panel from its size; the effective DPI
// when the machine gives no size.
UINT RawDpi(const std::string& device, UINT effective)
{
    const auto machine = CurrentMachine();
    const MachineOutput* output = machine->FindOutput(device);
    // The width test also keeps the divisor below above zero.
    if (output == nullptr || output->monitors.empty() || output->monitors.front().widthCm <= 0) {
        return effective;
    }
    const MachineMonitor& monitor = output->monitors.front();
    // A panel 1920 pixels wide and 60 cm across gives 1920 * 2.54 / 60 = 81.28, rounded to 81.
    return static_cast<UINT>(std::lround(monitor.widthPx * 2.54 / monitor.widthCm));
}

UINT EffectiveDpi(HMONITOR monitor)
{
    UINT x = 96;
    UINT y = 96;
    return SUCCEEDED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)) ? std::min(x, y) : 96;
}

} // namespace

HRESULT GetDpiForMonitor(HMONITOR monitor, int dpiType, UINT* dpiX, UINT* dpiY)
{
    MONITORINFOEXA info;
    if (dpiX == nullptr || dpiY == nullptr || dpiType < MDT_EFFECTIVE_DPI || dpiType > MDT_RAW_DPI ||
        !GetMonitorInfoA(monitor, &info)) {
        return E_INVALIDARG;
    }
    const UINT effective = CurrentDesktop()->DpiOf(info.szDevice);
    // Angular and raw requests share the panel calculation; both axes get the same number.
    const UINT dpi = dpiType == MDT_EFFECTIVE_DPI ? effective : RawDpi(info.szDevice, effective);
    *dpiX = dpi;
    *dpiY = dpi;
    return S_OK;
}

HRESULT GetProcessDpiAwareness(HANDLE process, int* awareness)
{
    if (awareness == nullptr) {
        return E_INVALIDARG;
    }
    if (process == nullptr) {
        *awareness = OwnAwareness();
        return S_OK;
    }
    const DWORD processId = GetProcessId(process);
    if (processId == 0) {
        return E_INVALIDARG;
    }
    // A real handle to this process has to answer like the null one, from the atomic and not from
    // a desktop record.
    if (processId == GetCurrentProcessId()) {
        *awareness = OwnAwareness();
        return S_OK;
    }
    const DesktopProcess* record = CurrentDesktop()->FindProcess(processId);
    if (record != nullptr && record->dpiAwarenessDenied) {
        return E_ACCESSDENIED;
    }
    *awareness = record ? record->dpiAwareness : PROCESS_DPI_UNAWARE;
    return S_OK;
}

HRESULT SetProcessDpiAwareness(int awareness)
{
    if (awareness < PROCESS_DPI_UNAWARE || awareness > PROCESS_PER_MONITOR_DPI_AWARE) {
        return E_INVALIDARG;
    }
    int unset = kAwarenessUnset;
    // The exchange succeeds only while the value is still unset, so of two racing threads exactly
    // one gets S_OK. On failure it writes the current value into `unset`, which is why a local
    // copy is passed.
    return g_awareness.compare_exchange_strong(unset, awareness) ? S_OK : E_ACCESSDENIED;
}

BOOL SetProcessDPIAware()
{
    int unset = kAwarenessUnset;
    g_awareness.compare_exchange_strong(unset, PROCESS_SYSTEM_DPI_AWARE);
    return TRUE;
}

UINT GetDpiForWindow(HWND hwnd)
{
    int awareness = OwnAwareness();
    RECT rect;
    // Virtual windows go first: their rectangle and owner come from the desktop's records, while
    // the awareness set above holds for this process's windows.
    if (auto window = DesktopDetail::VirtualWindow(hwnd)) {
        const DesktopProcess* record = CurrentDesktop()->FindProcess(window->processId);
        awareness = record ? record->dpiAwareness : PROCESS_DPI_UNAWARE;
        rect = window->rect;
    } else if (!GetWindowRect(hwnd, &rect)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    switch (awareness) {
    case PROCESS_SYSTEM_DPI_AWARE:
        return EffectiveDpi(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
    case PROCESS_PER_MONITOR_DPI_AWARE:
        // The nearest monitor still gives an answer for a window that lies off every screen.
        return EffectiveDpi(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST));
    default:
        return 96;
    }
}

void InstallShcoreModule()
{
    // Keeps a repeated call from registering the module twice.
    if (IsModuleRegistered("Shcore.dll", LoadScope::SystemFolder)) {
        return;
    }
    RegisterModule(SimulatedModule{"Shcore.dll",
                                   LoadScope::SystemFolder,
                                   {{"GetDpiForMonitor", ToFarProc(&GetDpiForMonitor)},
                                    {"GetProcessDpiAwareness", ToFarProc(&GetProcessDpiAwareness)},
                                    {"SetProcessDpiAwareness", ToFarProc(&SetProcessDpiAwareness)}},
                                   {}});
}

void InstallUser32Module()
{
    if (IsModuleRegistered("User32.dll", LoadScope::SystemFolder)) {
        return;
    }
    RegisterModule(SimulatedModule{"User32.dll",
                                   LoadScope::SystemFolder,
                                   {{"GetDpiForWindow", ToFarProc(&GetDpiForWindow)},
                                    {"SetProcessDPIAware", ToFarProc(&SetProcessDPIAware)}},
                                   {}});
}

} // namespace Platform
