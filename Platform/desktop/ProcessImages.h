// Processes as a window's owner is looked into: OpenProcess, the image path
// and modules that "psapi.dll"'s GetModuleFileNameExW and EnumProcessModulesEx
// give ("Kernel32.dll"'s QueryFullProcessImageNameW reads the image here too),
// GetApplicationUserModelId, and "Oleacc.dll"'s GetProcessHandleFromHwnd. This
// process's image is the executable's path; another process is known from the
// virtual desktop's record, or once a test names its image.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <string_view>

inline constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;
inline constexpr DWORD PROCESS_VM_READ = 0x0010;
inline constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;
inline constexpr DWORD LIST_MODULES_ALL = 0x03;
inline constexpr LONG APPMODEL_ERROR_NO_APPLICATION = 15703;

namespace Platform {

// GetModuleFileNameExW as "psapi.dll" exports it: the path of a module that
// EnumProcessModulesEx gave (a null module: the image) in UTF-16, cut to
// `size` units with its zero; the units copied, 0 with the last error for an
// unknown handle or module.
using GetModuleFileNameExWFunction = DWORD (*)(HANDLE process, HMODULE module, char16_t* name, DWORD size);
// EnumProcessModulesEx: the image first, then the record's modules; as many
// handles as `bytes` holds are written, `needed` gets the bytes of all of them.
using EnumProcessModulesExFunction = BOOL (*)(HANDLE process, HMODULE* modules, DWORD bytes, DWORD* needed,
                                              DWORD filter);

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

// The record's user model id with its zero: ERROR_INSUFFICIENT_BUFFER and the
// units needed in `length` when the buffer is short (or null);
// APPMODEL_ERROR_NO_APPLICATION for a process without one;
// ERROR_INVALID_HANDLE for a handle OpenProcess did not give.
LONG GetApplicationUserModelId(HANDLE process, std::uint32_t* length, char16_t* id);

// Register "psapi.dll" and "Oleacc.dll" among the system libraries; idempotent.
void InstallPsapiModule();
void InstallOleaccModule();

// The Windows path of a process's image; an empty path forgets it.
void SetProcessImageForTest(DWORD processId, std::string_view windowsPath);

// Knobs of one process: it cannot be opened (ERROR_ACCESS_DENIED), its image
// path, its module list or its user model id cannot be read.
enum class ProcessFault { Open, ImagePath, Modules, UserModelId };
void SetProcessFaultForTest(DWORD processId, ProcessFault fault, bool on);

} // namespace Platform
