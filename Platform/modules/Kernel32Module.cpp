#include "Platform/modules/Kernel32Module.h"

#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/modules/ModuleLoader.h"

#include <atomic>
#include <cstdint>

namespace Platform {

namespace {

std::atomic<bool> g_wow64{false};
const bool g_wow64Reset = (RegisterProcessReset([] { g_wow64 = false; }), true);

} // namespace

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)); }

BOOL IsWow64Process(HANDLE process, BOOL* wow64)
{
    if (process != GetCurrentProcess()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!wow64) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *wow64 = g_wow64 ? TRUE : FALSE;
    return TRUE;
}

void InstallKernel32Module()
{
    if (IsModuleRegistered("Kernel32.dll", LoadScope::SystemFolder)) {
        return;
    }
    RegisterModule(SimulatedModule{"Kernel32.dll", LoadScope::SystemFolder,
                                   {{"IsWow64Process", ToFarProc(&IsWow64Process)}}, {}});
}

void SetWow64ProcessForTest(bool wow64) { g_wow64 = wow64; }

} // namespace Platform
