// Test knobs: make opening, reading or writing one key (and every key below
// it) fail. A fault on "HKLM" alone refuses every write to the machine hive,
// as for a process that is not elevated.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/registry/RegistryStore.h"

#include <optional>
#include <string_view>

namespace Platform {

enum class RegistryFault {
    Open,  // RegOpenKeyEx, RegCreateKeyEx
    Read,  // queries and enumerations
    Write, // RegCreateKeyEx, RegSetValueEx, deletions
};

// `keyPath` starts with the hive: "HKLM\SOFTWARE\...", "HKEY_CURRENT_USER\...".
// Returns false when the hive is not one of HKCR, HKCU, HKLM.
[[nodiscard]] bool SetRegistryFaultForTest(RegistryFault fault, std::string_view keyPath,
                                           DWORD status = ERROR_ACCESS_DENIED);
void ClearRegistryFaultsForTest();

// The status the store must fail with, if a fault covers the key.
std::optional<LSTATUS> RegistryFaultFor(RegistryFault fault, RegistryHive hive, RegistryPath key);

} // namespace Platform
