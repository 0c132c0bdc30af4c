/*
 * Finds three DPI functions of "Shcore.dll" and keeps their addresses in atomics shared by the
 * whole process. Load fills them under a mutex, while the getters read them without it. A getter
 * can therefore return null before the first Load, during one, or after a failed one, and its
 * result needs a null test before it is called. DeviceContextDpi needs none of this and works from
 * a device context alone.
 */
#include "Vistrel/core/system/DpiApi.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/gdiplus/GdiSurfaces.h"
#include "Platform/modules/ModuleLoader.h"

#include <atomic>
#include <mutex>

namespace Lumira {

namespace {

std::mutex g_loadMutex;
std::atomic<DpiApi::GetDpiForMonitorProc> g_getDpiForMonitor{nullptr};
std::atomic<DpiApi::GetProcessDpiAwarenessProc> g_getProcessDpiAwareness{nullptr};
std::atomic<DpiApi::SetProcessDpiAwarenessProc> g_setProcessDpiAwareness{nullptr};
// Entry points of a module loader that was reset would name nothing.
const bool g_entryPointsReset = (Platform::RegisterProcessReset([] {
    g_getDpiForMonitor.store(nullptr);
    g_getProcessDpiAwareness.store(nullptr);
    g_setProcessDpiAwareness.store(nullptr);
}), true);

template <class F>
F Resolve(HMODULE module, std::string_view name)
{
    return reinterpret_cast<F>(Platform::GetProcAddress(module, name));
}

} // namespace

DpiApi::SetProcessDpiAwarenessProc DpiApi::Load()
{
    // Keeps two loads from mixing their stores; a getter running meanwhile can still see null
    // until the new address is stored.
    std::lock_guard lock(g_loadMutex);
    g_getDpiForMonitor.store(nullptr);
    g_getProcessDpiAwareness.store(nullptr);
    g_setProcessDpiAwareness.store(nullptr);
    // Kept loaded: the entry points are used for the life of the process.
    HMODULE shcore = Platform::LoadLibrary("Shcore.dll", Platform::LoadScope::SystemFolder);
    if (shcore == nullptr) {
        return nullptr;
    }
    g_getDpiForMonitor.store(Resolve<GetDpiForMonitorProc>(shcore, "GetDpiForMonitor"));
    g_getProcessDpiAwareness.store(Resolve<GetProcessDpiAwarenessProc>(shcore, "GetProcessDpiAwareness"));
    g_setProcessDpiAwareness.store(Resolve<SetProcessDpiAwarenessProc>(shcore, "SetProcessDpiAwareness"));
    return g_setProcessDpiAwareness.load();
}

DpiApi::GetDpiForMonitorProc DpiApi::GetDpiForMonitor() { return g_getDpiForMonitor.load(); }

DpiApi::GetProcessDpiAwarenessProc DpiApi::GetProcessDpiAwareness() { return g_getProcessDpiAwareness.load(); }

DpiApi::SetProcessDpiAwarenessProc DpiApi::SetProcessDpiAwareness() { return g_setProcessDpiAwareness.load(); }

std::uint32_t DeviceContextDpi(HWND window)
{
    HDC dc = Platform::GetDC(window);
    if (dc == nullptr) {
        return 0;
    }
    const int dpi = Platform::GetDeviceCaps(dc, LOGPIXELSX);
    // The context goes back with the same window it was taken for, before the value is judged, so
    // neither result leaks it.
    Platform::ReleaseDC(window, dc);
    // A value of zero or less becomes 0, the same answer as for a missing context, so callers have
    // one failure value to test; 144 stays 144.
    return dpi > 0 ? static_cast<std::uint32_t>(dpi) : 0;
}

} // namespace Lumira
