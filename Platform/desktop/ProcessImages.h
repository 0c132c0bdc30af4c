// Processes as a window's owner is looked into: OpenProcess and the image
// path that "psapi.dll"'s GetModuleFileNameExW gives, and "Oleacc.dll"'s
// GetProcessHandleFromHwnd. This process's image is the executable's path;
// another process is known from the virtual desktop's record, or once a test
// names its image.
#pragma once

#include "Platform/core/WinTypes.h"

#include <string_view>

inline constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;
inline constexpr DWORD PROCESS_VM_READ = 0x0010;

namespace Platform {

// GetModuleFileNameExW as "psapi.dll" exports it: the image path (a null
// module) in UTF-16, cut to `size` units with its zero; the units copied, 0
// with the last error for an unknown handle or module.
using GetModuleFileNameExWFunction = DWORD (*)(HANDLE process, HMODULE module, char16_t* name, DWORD size);

// Null with ERROR_INVALID_PARAMETER for a process that is not known.
[[nodiscard]] HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD processId);
// The process of a handle OpenProcess gave; 0 with ERROR_INVALID_HANDLE for any other.
DWORD GetProcessId(HANDLE process);
// A handle OpenProcess gave; FALSE with ERROR_INVALID_HANDLE for any other.
BOOL CloseHandle(HANDLE handle);

// GetProcessHandleFromHwnd as "Oleacc.dll" exports it: a process handle (to
// be closed) of the window's process; null for a window that is gone or a
// process that cannot be opened.
using GetProcessHandleFromHwndFunction = HANDLE (*)(HWND hwnd);

// Register "psapi.dll" and "Oleacc.dll" among the system libraries; idempotent.
void InstallPsapiModule();
void InstallOleaccModule();

// The Windows path of a process's image; an empty path forgets it.
void SetProcessImageForTest(DWORD processId, std::string_view windowsPath);

} // namespace Platform
