// The process snapshot: CreateToolhelp32Snapshot over the processes the
// process stand-ins know (this one, the virtual desktop's, those a test
// named), walked with Process32FirstW and Process32NextW, closed with
// CloseHandle (ProcessImages.h).
#pragma once

#include "Platform/core/WinTypes.h"

inline constexpr DWORD TH32CS_SNAPPROCESS = 0x00000002;
inline constexpr DWORD ERROR_NO_MORE_FILES = 18;
inline constexpr DWORD ERROR_BAD_LENGTH = 24;

struct PROCESSENTRY32W {
    DWORD dwSize = 0; // sizeof(PROCESSENTRY32W), set by the caller
    DWORD cntUsage = 0;
    DWORD th32ProcessID = 0;
    ULONG_PTR th32DefaultHeapID = 0;
    DWORD th32ModuleID = 0;
    DWORD cntThreads = 0;
    DWORD th32ParentProcessID = 0;
    LONG pcPriClassBase = 0;
    DWORD dwFlags = 0;
    char16_t szExeFile[260] = {}; // the executable's file name, cut with its zero
};

namespace Platform {

// Only TH32CS_SNAPPROCESS; INVALID_HANDLE_VALUE with ERROR_INVALID_PARAMETER
// for other flags, or ERROR_NOT_ENOUGH_MEMORY while a test makes it fail.
[[nodiscard]] HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
// FALSE with ERROR_BAD_LENGTH for a wrong dwSize, ERROR_INVALID_HANDLE for an
// unknown snapshot, ERROR_NO_MORE_FILES past the last process.
BOOL Process32FirstW(HANDLE snapshot, PROCESSENTRY32W* entry);
BOOL Process32NextW(HANDLE snapshot, PROCESSENTRY32W* entry);

void SetProcessSnapshotFailsForTest(bool fails);

} // namespace Platform
