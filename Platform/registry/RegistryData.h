// The byte forms of registry values, as Windows stores them: little-endian
// numbers, UTF-16LE strings with their terminating NULs.
#pragma once

#include "Platform/core/WinTypes.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::RegistryDetail {

std::vector<BYTE> Utf16LeBytes(std::u16string_view units);
// An odd last byte is dropped.
std::u16string Utf16LeUnits(std::span<const BYTE> bytes);

// REG_SZ / REG_EXPAND_SZ data: the text and one NUL.
std::vector<BYTE> StringData(std::string_view text);
// REG_MULTI_SZ data: each string and its NUL, then the closing NUL.
std::vector<BYTE> MultiStringData(std::span<const std::string> strings);
// The strings up to the first empty one; a last string without its NUL counts.
std::vector<std::string> MultiStringsOf(std::span<const BYTE> data);

std::vector<BYTE> LittleEndianData(std::uint64_t value, std::size_t bytes);
// nullopt unless `data` holds exactly `bytes` bytes.
std::optional<std::uint64_t> LittleEndianValue(std::span<const BYTE> data, std::size_t bytes);

} // namespace Platform::RegistryDetail
