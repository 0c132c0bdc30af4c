// Private-profile (ini) files named by Windows paths. Section and key names
// compare without regard to case; a missing file, section or key gives the
// default. Buffer sizes count characters including the terminating NUL, as
// the Windows calls take them: a result is cut to `bufferSize - 1`.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

inline constexpr std::size_t kProfileStringBuffer = 32767;

// The key's value with surrounding blanks and one pair of matching quotes
// removed; else `defaultValue` without its trailing blanks. Cut to
// `bufferSize - 1` bytes, never inside a UTF-8 sequence.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::string_view windowsPath,
                                    std::size_t bufferSize = kProfileStringBuffer);

// The same read counted in UTF-16 units, for callers with a wide buffer.
std::u16string GetPrivateProfileStringW(std::string_view section, std::string_view key,
                                        std::string_view defaultValue, std::string_view windowsPath,
                                        std::size_t bufferUnits = kProfileStringBuffer);

// The value's leading integer (decimal, or hexadecimal after "0x", with an
// optional sign); 0 when it does not start with one; `defaultValue` when absent.
UINT GetPrivateProfileInt(std::string_view section, std::string_view key, INT defaultValue,
                          std::string_view windowsPath);

// The section's lines ("key=value", or the bare line), in file order; the
// NUL-separated block they would fill is cut to `bufferSize - 2` characters.
std::vector<std::string> GetPrivateProfileSection(std::string_view section, std::string_view windowsPath,
                                                  std::size_t bufferSize = kProfileStringBuffer);

// Every section name in file order, cut the same way.
std::vector<std::string> GetPrivateProfileSectionNames(std::string_view windowsPath,
                                                       std::size_t bufferSize = kProfileStringBuffer);

// One ini file read and parsed once, for a reader that asks many keys of the
// same file: each read answers as the call of the same name above does, from
// the file as it was when read. A missing or unreadable file reads as empty,
// so every read gives its default. Copies share the parsed text.
class IniDocument {
public:
    static IniDocument Read(std::string_view windowsPath);

    std::string GetString(std::string_view section, std::string_view key, std::string_view defaultValue,
                          std::size_t bufferSize = kProfileStringBuffer) const;
    UINT GetInt(std::string_view section, std::string_view key, INT defaultValue) const;
    std::vector<std::string> GetSection(std::string_view section, std::size_t bufferSize = kProfileStringBuffer) const;
    std::vector<std::string> GetSectionNames(std::size_t bufferSize = kProfileStringBuffer) const;
    // The key's value as stored, before any cut; nullopt when absent.
    [[nodiscard]] std::optional<std::string> Find(std::string_view section, std::string_view key) const;

    struct Parsed;

private:
    explicit IniDocument(std::shared_ptr<const Parsed> parsed) : parsed_(std::move(parsed)) {}
    std::shared_ptr<const Parsed> parsed_;
};

// How many times the file at `windowsPath` was read for its values since the
// last process reset: every read call above reads it once, a document once.
std::uint32_t IniFileReadsForTest(std::string_view windowsPath);

// Sets the key (created with its section when missing); no key removes the
// section, no value removes the key. The file is created when missing, but its
// folder must exist. Names and values holding a line break or NUL are refused
// (ERROR_INVALID_PARAMETER), as are '=' in a key and ']' in a section name, so
// a value can never add keys or sections of its own. Replaced atomically.
[[nodiscard]] bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                                             std::optional<std::string_view> value, std::string_view windowsPath);

// Replaces the section's lines with `lines` (each "key=value"); the section
// is appended when missing.
[[nodiscard]] bool WritePrivateProfileSection(std::string_view section, std::span<const std::string> lines,
                                              std::string_view windowsPath);

} // namespace Platform
