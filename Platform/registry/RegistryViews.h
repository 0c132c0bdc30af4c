// Access rights and the WOW64 view flags of RegOpenKeyEx/RegCreateKeyEx. There
// is one store for both views, so the 64-bit view flag names the same keys;
// the forms here take the flags so callers can say which view they mean.
#pragma once

#include "Platform/registry/Registry.h"

namespace Platform {

using REGSAM = DWORD;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// ERROR_INVALID_PARAMETER when both view flags are given, as Windows refuses them.
LSTATUS RegOpenKeyEx(HKEY key, std::string_view subKey, DWORD options, REGSAM access, HKEY* result);
LSTATUS RegCreateKeyEx(HKEY key, std::string_view subKey, DWORD options, REGSAM access, HKEY* result,
                       DWORD* disposition);

} // namespace Platform
