/*
 * Answers the two Kernel32 process calls from values held in this process and offers them to the
 * module loader under "Kernel32.dll". InstallKernel32Module has to run before a program can load
 * the module and look the functions up. The 32-bit answer comes from a test knob, and the image
 * path from a reader function that another component plugs in.
 */
#include "Platform/modules/Kernel32Module.h"

#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/modules/ModuleLoader.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace Platform {

namespace {

std::atomic<bool> g_wow64{false};
// Runs during static initialisation and puts only the 32-bit knob back on a reset; the image
// reader stays as set.
const bool g_wow64Reset = (RegisterProcessReset([] { g_wow64 = false; }), true);
std::atomic<ProcessImageReader> g_imageReader{nullptr};

} // namespace

// Windows uses the same value, -1, as its pseudo handle for the calling process.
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

void SetProcessImageReader(ProcessImageReader reader) { g_imageReader = reader; }

BOOL QueryFullProcessImageNameW(HANDLE process, DWORD flags, char16_t* name, DWORD* size)
{
    if (flags != 0 || name == nullptr || size == nullptr || *size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Taken once, so the null check and the call below use the same function even if another
    // thread swaps the reader.
    const ProcessImageReader reader = g_imageReader;
    std::string image;
    if (reader == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The reader has set the last error itself, so it is passed on untouched.
    if (!reader(process, image)) {
        return FALSE;
    }
    const std::u16string wide = Utf8ToUtf16(image);
    // Equality fails too, because the closing zero needs a unit: a path of 20 units needs a buffer
    // of 21. The caller's size is left unchanged.
    if (wide.size() >= *size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::copy(wide.begin(), wide.end(), name);
    name[wide.size()] = u'\0';
    *size = static_cast<DWORD>(wide.size());
    return TRUE;
}

void InstallKernel32Module()
{
    // Keeps a registration that is already there, so a second call does not replace it.
    if (IsModuleRegistered("Kernel32.dll", LoadScope::SystemFolder)) {
        return;
    }
    RegisterModule(SimulatedModule{"Kernel32.dll", LoadScope::SystemFolder,
                                   {{"IsWow64Process", ToFarProc(&IsWow64Process)},
                                    {"QueryFullProcessImageNameW", ToFarProc(&QueryFullProcessImageNameW)}},
                                   {}});
}

void SetWow64ProcessForTest(bool wow64) { g_wow64 = wow64; }

} // namespace Platform
