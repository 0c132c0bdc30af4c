// The application's registry values and data folders. Hive 1 is the local
// machine's hive, any other selector the current user's; the root is the key
// GetRegistryRoot names, with an optional sub-key after a backslash. Paths and
// folders are Windows texts.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Lumira {

class IStorage {
public:
    static constexpr std::int32_t MachineHive = 1;
    static constexpr std::int32_t UserHive = 0;

    // Data folder kinds.
    static constexpr std::int32_t ProgramFolder = 0;
    static constexpr std::int32_t CommonDataFolder = 1;
    static constexpr std::int32_t UserDataFolder = 2;
    static constexpr std::int32_t SharedDataFolder = 4;
    static constexpr std::int32_t DesktopFolder = 5;

    virtual ~IStorage() = default;

    virtual bool SetBinary(std::int32_t hive, std::string_view name, std::span<const BYTE> data,
                           std::string_view subKey) = 0;
    virtual bool SetDword(std::int32_t hive, std::string_view name, DWORD value, std::string_view subKey) = 0;
    virtual bool SetString(std::int32_t hive, std::string_view name, std::string_view text,
                           std::string_view subKey) = 0;
    // An empty buffer asks for the size only (true when it is not 0); else the
    // value is read into the buffer and `size` becomes the bytes read.
    virtual bool GetBinary(std::int32_t hive, std::string_view name, std::span<BYTE> buffer, DWORD& size,
                           std::string_view subKey) = 0;
    virtual DWORD GetDword(std::int32_t hive, std::string_view name, DWORD defaultValue, std::string_view subKey) = 0;
    virtual bool GetString(std::int32_t hive, std::string_view name, std::string& text, std::string_view subKey) = 0;
    // At a full key path of the selected hive.
    virtual bool SetDwordAt(std::int32_t hive, std::string_view keyPath, std::string_view name, DWORD value) = 0;
    virtual bool SetStringAt(std::int32_t hive, std::string_view keyPath, std::string_view name,
                             std::string_view text) = 0;
    virtual bool GetDwordAt(std::int32_t hive, std::string_view keyPath, std::string_view name, DWORD& value) = 0;
    virtual bool GetStringAt(std::int32_t hive, std::string_view keyPath, std::string_view name,
                             std::string& text) = 0;
    virtual std::string GetRegistryRoot() = 0;
    virtual bool GetDataFolder(std::int32_t kind, std::string& path) = 0;
    virtual bool GetSharedFolder(std::string& path) = 0;
};

} // namespace Lumira
