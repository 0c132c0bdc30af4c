// The registry calls in their Win32 shape, over the file-backed hives of
// RegistryStore (<root>/registry/HKCU.json, HKLM.json, HKCR.json).
// Names are UTF-8; string data is UTF-16LE as Windows stores it. Access masks,
// options and WOW64 views are left out: there is one store and every open may write.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

// Predefined root keys.
inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u));

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// RegCreateKeyEx dispositions.
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Registry failures beyond the common Win32 codes.
inline constexpr DWORD ERROR_REGISTRY_CORRUPT = 1015;
inline constexpr DWORD ERROR_REGISTRY_IO_FAILED = 1016;
inline constexpr DWORD ERROR_KEY_DELETED = 1018;

namespace Platform {

// `subKey` is a backslash-separated path below `key` (empty: `key` itself).
// Missing key: ERROR_FILE_NOT_FOUND.
[[nodiscard]] LSTATUS RegOpenKeyEx(HKEY key, std::string_view subKey, HKEY* result);
// Creates every missing level; `disposition` tells whether the last one was new.
[[nodiscard]] LSTATUS RegCreateKeyEx(HKEY key, std::string_view subKey, HKEY* result, DWORD* disposition = nullptr);
[[nodiscard]] inline LSTATUS RegOpenKey(HKEY key, std::string_view subKey, HKEY* result)
{
    return RegOpenKeyEx(key, subKey, result);
}
[[nodiscard]] inline LSTATUS RegCreateKey(HKEY key, std::string_view subKey, HKEY* result)
{
    return RegCreateKeyEx(key, subKey, result);
}
// Closing a predefined root is a no-op success. The answer may be dropped: a
// close fails only for a handle that is not open, and leaves nothing undone.
LSTATUS RegCloseKey(HKEY key);

// The empty name is the key's default value. With `data` null, `*size`
// receives the size needed. A buffer smaller than the data gives ERROR_MORE_DATA,
// `*size` the size needed and the buffer untouched. Data come back as stored:
// REG_SZ as UTF-16LE with its terminating NUL when it was stored with one.
[[nodiscard]] LSTATUS RegQueryValueEx(HKEY key, std::string_view name, DWORD* type, BYTE* data, DWORD* size);
// The same with REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ converted to 8-bit (UTF-8) text.
[[nodiscard]] LSTATUS RegQueryValueExA(HKEY key, std::string_view name, DWORD* type, BYTE* data, DWORD* size);

// Stores `size` bytes of `data` under `type`, exactly as given.
[[nodiscard]] LSTATUS RegSetValueEx(HKEY key, std::string_view name, DWORD type, const BYTE* data, DWORD size);
[[nodiscard]] LSTATUS RegDeleteValue(HKEY key, std::string_view name);
// Deletes a key without sub-keys (ERROR_ACCESS_DENIED when it has some).
[[nodiscard]] LSTATUS RegDeleteKey(HKEY key, std::string_view subKey);
[[nodiscard]] LSTATUS RegDeleteKeyValue(HKEY key, std::string_view subKey, std::string_view name);

// Sub-keys and values in the order they were created; ERROR_NO_MORE_ITEMS past
// the end. `nameCapacity` is the caller's room in UTF-16 units including the
// NUL: a longer name gives ERROR_MORE_DATA.
[[nodiscard]] LSTATUS RegEnumKeyEx(HKEY key, DWORD index, std::string* name, DWORD nameCapacity = 256);
[[nodiscard]] LSTATUS RegEnumValue(HKEY key, DWORD index, std::string* name, DWORD* type, BYTE* data, DWORD* size);

// Counts, the longest names (UTF-16 units without the NUL) and the largest data
// (bytes); any pointer may be null.
[[nodiscard]] LSTATUS RegQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* maxSubKeyLength, DWORD* values,
                                      DWORD* maxValueNameLength, DWORD* maxValueLength);

} // namespace Platform
