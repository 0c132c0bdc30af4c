// "Kernel32.dll" among the system libraries, with the process calls the
// programs look up at run time: IsWow64Process. Whether this process runs
// as a 32-bit program on a 64-bit system is a knob; by default it does not.
#pragma once

#include "Platform/core/WinTypes.h"

namespace Platform {

// The pseudo handle of the calling process.
HANDLE GetCurrentProcess();

// FALSE with ERROR_INVALID_HANDLE for any handle but the current process's,
// ERROR_INVALID_PARAMETER without an answer pointer.
[[nodiscard]] BOOL IsWow64Process(HANDLE process, BOOL* wow64);

// Idempotent; the loader's knobs make the module or "IsWow64Process" absent.
void InstallKernel32Module();

void SetWow64ProcessForTest(bool wow64);

} // namespace Platform
