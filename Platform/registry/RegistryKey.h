// An open registry key with typed reads and writes: what most code uses in
// place of the raw calls. A read gives nullopt, and a write false, when the
// value is missing, has another type or cannot be read or written; the
// registry status is then the thread's last error.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/registry/Registry.h"

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey();
    RegistryKey(RegistryKey&& other) noexcept;
    RegistryKey& operator=(RegistryKey&& other) noexcept;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    [[nodiscard]] static std::optional<RegistryKey> Open(HKEY parent, std::string_view subKey);
    [[nodiscard]] static std::optional<RegistryKey> Create(HKEY parent, std::string_view subKey);
    [[nodiscard]] std::optional<RegistryKey> OpenSubKey(std::string_view subKey) const;
    [[nodiscard]] std::optional<RegistryKey> CreateSubKey(std::string_view subKey) const;

    HKEY Handle() const { return key_; }
    bool IsOpen() const { return key_ != nullptr; }

    [[nodiscard]] std::optional<DWORD> GetType(std::string_view name) const;
    // REG_SZ or REG_EXPAND_SZ (not expanded), up to its first NUL.
    [[nodiscard]] std::optional<std::string> GetString(std::string_view name) const;
    [[nodiscard]] std::optional<DWORD> GetDword(std::string_view name) const;
    [[nodiscard]] std::optional<QWORD> GetQword(std::string_view name) const;
    [[nodiscard]] std::optional<std::vector<BYTE>> GetBinary(std::string_view name) const;
    [[nodiscard]] std::optional<std::vector<std::string>> GetMultiString(std::string_view name) const;

    [[nodiscard]] bool SetString(std::string_view name, std::string_view value) const;
    [[nodiscard]] bool SetExpandString(std::string_view name, std::string_view value) const;
    [[nodiscard]] bool SetDword(std::string_view name, DWORD value) const;
    [[nodiscard]] bool SetQword(std::string_view name, QWORD value) const;
    [[nodiscard]] bool SetBinary(std::string_view name, std::span<const BYTE> value) const;
    // Empty strings cannot be told from the list's end, so they are refused.
    [[nodiscard]] bool SetMultiString(std::string_view name, std::span<const std::string> value) const;

    [[nodiscard]] bool DeleteValue(std::string_view name) const;
    [[nodiscard]] bool DeleteSubKey(std::string_view subKey) const;

    std::vector<std::string> SubKeyNames() const;
    std::vector<std::string> ValueNames() const;

private:
    explicit RegistryKey(HKEY key) : key_(key) {}
    [[nodiscard]] std::optional<std::vector<BYTE>> Read(std::string_view name, DWORD* type) const;
    // Read, failing with ERROR_INVALID_DATA when the value has none of `types`.
    [[nodiscard]] std::optional<std::vector<BYTE>> ReadOfType(std::string_view name,
                                                              std::initializer_list<DWORD> types) const;
    // A REG_DWORD or REG_QWORD value of `width` bytes.
    [[nodiscard]] std::optional<QWORD> ReadNumber(std::string_view name, DWORD type, std::size_t width) const;
    [[nodiscard]] bool Write(std::string_view name, DWORD type, std::span<const BYTE> data) const;

    HKEY key_ = nullptr;
};

} // namespace Platform
