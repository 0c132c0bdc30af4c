/*
 * Converts between typed registry values and the raw bytes a value holds, in both directions. Text
 * passes through UTF-16 units and then becomes byte pairs, low byte first. Numbers are cut up or
 * rebuilt one byte at a time by shifting, so the result does not depend on the machine's own byte
 * order.
 */
#include "Platform/registry/RegistryData.h"

#include "Platform/core/Text.h"

namespace Platform::RegistryDetail {

std::vector<BYTE> Utf16LeBytes(std::u16string_view units)
{
    std::vector<BYTE> bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t unit : units) {
        bytes.push_back(static_cast<BYTE>(unit & 0xFF));
        bytes.push_back(static_cast<BYTE>(unit >> 8));
    }
    return bytes;
}

std::u16string Utf16LeUnits(std::span<const BYTE> bytes)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // Testing i + 1 against the size, not i against size - 1, keeps empty input from wrapping to a
    // huge bound.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return units;
}

std::vector<BYTE> StringData(std::string_view text)
{
    std::u16string units = Utf8ToUtf16(text);
    units.push_back(u'\0');
    return Utf16LeBytes(units);
}

std::vector<BYTE> MultiStringData(std::span<const std::string> strings)
{
    std::u16string units;
    for (const auto& s : strings) {
        units += Utf8ToUtf16(s);
        units.push_back(u'\0');
    }
    units.push_back(u'\0');
    return Utf16LeBytes(units);
}

std::vector<std::string> MultiStringsOf(std::span<const BYTE> data)
{
    const std::u16string units = Utf16LeUnits(data);
    std::vector<std::string> strings;
    std::size_t start = 0;
    while (start < units.size()) {
        std::size_t end = units.find(u'\0', start);
        // An empty string here is the closing NUL: "a", NUL, "b", NUL, NUL gives starts 0, 2 and
        // 4, and stops at 4.
        if (end == start) {
            break;
        }
        if (end == std::u16string::npos) {
            end = units.size();
        }
        strings.push_back(Utf16ToUtf8(std::u16string_view(units).substr(start, end - start)));
        start = end + 1;
    }
    return strings;
}

std::vector<BYTE> LittleEndianData(std::uint64_t value, std::size_t bytes)
{
    std::vector<BYTE> data;
    for (std::size_t i = 0; i < bytes; ++i) {
        data.push_back(static_cast<BYTE>(value));
        value >>= 8;
    }
    return data;
}

std::optional<std::uint64_t> LittleEndianValue(std::span<const BYTE> data, std::size_t bytes)
{
    if (data.size() != bytes) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    // Goes from the last, most significant byte down: hex 34 12 00 00 builds up to 0x1234.
    for (std::size_t i = bytes; i > 0; --i) {
        value = (value << 8) | data[i - 1];
    }
    return value;
}

} // namespace Platform::RegistryDetail
