// "Kernel32.dll" among the system libraries, with the process calls the
// programs look up at run time: IsWow64Process, QueryFullProcessImageNameW. Whether this process runs
// as a 32-bit program on a 64-bit system is a knob; by default it does not.
#pragma once

#include "Platform/core/WinTypes.h"

#include <string>

namespace Platform {

// The pseudo handle of the calling process.
HANDLE GetCurrentProcess();

// FALSE with ERROR_INVALID_HANDLE for any handle but the current process's,
// ERROR_INVALID_PARAMETER without an answer pointer.
[[nodiscard]] BOOL IsWow64Process(HANDLE process, BOOL* wow64);

// Where QueryFullProcessImageNameW reads a process handle's image: the
// process stand-in (Platform/desktop/ProcessImages) sets it. It answers false
// with the last error set; without one every handle is unknown.
using ProcessImageReader = bool (*)(HANDLE process, std::string& image);
void SetProcessImageReader(ProcessImageReader reader);

// The image's Windows path in UTF-16 with its zero; `size` holds the buffer's
// units and gets the units written without the zero. FALSE with
// ERROR_INSUFFICIENT_BUFFER when the path does not fit, ERROR_INVALID_PARAMETER
// for flags other than 0 or a missing buffer.
using QueryFullProcessImageNameWFunction = BOOL (*)(HANDLE process, DWORD flags, char16_t* name, DWORD* size);
[[nodiscard]] BOOL QueryFullProcessImageNameW(HANDLE process, DWORD flags, char16_t* name, DWORD* size);

// Idempotent; the loader's knobs make the module or either function absent.
void InstallKernel32Module();

void SetWow64ProcessForTest(bool wow64);

} // namespace Platform
