// The Windows version test over the simulated machine's version (machine.json "os").
#pragma once

#include "Platform/core/WinTypes.h"

namespace Platform {

inline constexpr DWORD ERROR_BAD_ARGUMENTS = 160;
inline constexpr DWORD ERROR_OLD_WIN_VERSION = 1150;

inline constexpr DWORD VER_MINORVERSION = 0x01;
inline constexpr DWORD VER_MAJORVERSION = 0x02;
inline constexpr DWORD VER_BUILDNUMBER = 0x04;
inline constexpr DWORD VER_SERVICEPACKMINOR = 0x10;
inline constexpr DWORD VER_SERVICEPACKMAJOR = 0x20;

inline constexpr BYTE VER_EQUAL = 1;
inline constexpr BYTE VER_GREATER = 2;
inline constexpr BYTE VER_GREATER_EQUAL = 3;
inline constexpr BYTE VER_LESS = 4;
inline constexpr BYTE VER_LESS_EQUAL = 5;

struct OSVERSIONINFOEX {
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    WORD wServicePackMajor = 0;
    WORD wServicePackMinor = 0;
};

// Records `condition` for each field of `typeMask` in the mask.
ULONGLONG VerSetConditionMask(ULONGLONG conditionMask, DWORD typeMask, BYTE condition);

// Compares the machine's version with `info` on the fields of `typeMask`.
// Major, minor and service-pack numbers compare as one version, most
// significant first, under the condition of the most significant field asked;
// the build number compares on its own. FALSE with ERROR_OLD_WIN_VERSION when
// the machine does not satisfy it, ERROR_BAD_ARGUMENTS for an empty type mask,
// a field without a condition, or an unknown condition.
BOOL VerifyVersionInfo(const OSVERSIONINFOEX& info, DWORD typeMask, ULONGLONG conditionMask);

// Version major.minor with that service pack, or later.
bool IsWindowsVersionOrGreater(WORD major, WORD minor, WORD servicePackMajor);

} // namespace Platform
