// The file-backed registry: one JSON file per hive under <root>/registry/.
// Several processes share a hive, so every change re-reads the file and writes
// it back under an advisory lock (<hive>.lock); the write is atomic, so a crash
// keeps the previous hive. Reads take no lock.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/registry/RegistryValue.h"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

enum class RegistryHive { ClassesRoot, CurrentUser, LocalMachine };

// "HKCR", "HKCU", "HKLM": the hive's file name without ".json".
std::string_view HiveShortName(RegistryHive hive);

struct RegistryKeyInfo {
    DWORD subKeys = 0;
    DWORD maxSubKeyLength = 0;   // UTF-16 units
    DWORD values = 0;
    DWORD maxValueNameLength = 0; // UTF-16 units
    DWORD maxValueLength = 0;     // bytes
};

// A key is a hive and the names of its levels below the hive's root.
using RegistryPath = std::span<const std::string>;

// Every operation on an existing key gives ERROR_KEY_DELETED when the key is
// gone; ERROR_REGISTRY_CORRUPT when the hive file cannot be understood (it is
// then never overwritten); ERROR_REGISTRY_IO_FAILED when a change cannot be
// written. The per-key faults of RegistryFaults.h apply here.
class RegistryStore {
public:
    explicit RegistryStore(std::filesystem::path stateRoot);
    // The store of the current state root.
    static RegistryStore Current();

    std::filesystem::path HiveFile(RegistryHive hive) const;

    [[nodiscard]] LSTATUS OpenKey(RegistryHive hive, RegistryPath key) const;
    [[nodiscard]] LSTATUS CreateKey(RegistryHive hive, RegistryPath key, bool* created = nullptr) const;
    // Refuses the hive's root and keys that have sub-keys (ERROR_ACCESS_DENIED).
    [[nodiscard]] LSTATUS DeleteKey(RegistryHive hive, RegistryPath key) const;

    [[nodiscard]] LSTATUS QueryValue(RegistryHive hive, RegistryPath key, std::string_view name,
                                     RegistryValue& out) const;
    [[nodiscard]] LSTATUS SetValue(RegistryHive hive, RegistryPath key, std::string_view name, DWORD type,
                                   std::span<const BYTE> data) const;
    [[nodiscard]] LSTATUS DeleteValue(RegistryHive hive, RegistryPath key, std::string_view name) const;

    [[nodiscard]] LSTATUS EnumKey(RegistryHive hive, RegistryPath key, DWORD index, std::string& name) const;
    [[nodiscard]] LSTATUS EnumValue(RegistryHive hive, RegistryPath key, DWORD index, RegistryValue& out) const;
    [[nodiscard]] LSTATUS QueryInfo(RegistryHive hive, RegistryPath key, RegistryKeyInfo& out) const;

private:
    std::filesystem::path root_;
};

} // namespace Platform
