/*
 * Makes random GUIDs, prints them and parses them back. NewGuid and ParseGuid both build Data1 to
 * Data3 with the highest byte first, the order in which FormatGuid prints the digits, so the text
 * shows the 16 bytes in sequence. ParseGuid accepts each form FormatGuid produces and returns
 * nullopt for malformed text.
 */
#include "Platform/core/Guid.h"
#include "Platform/core/Text.h"

#include <sys/random.h>

#include <array>
#include <cstdio>
#include <random>

namespace Platform {

namespace {

std::array<std::uint8_t, 16> RandomBytes()
{
    std::array<std::uint8_t, 16> bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        // May deliver fewer bytes than asked, so each round continues after those already held; an
        // error ends the loop and leads to the fallback.
        const ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    if (got < bytes.size()) {
        std::random_device device;
        // The fallback refills the whole array, including bytes already received.
        for (auto& b : bytes) {
            b = static_cast<std::uint8_t>(device());
        }
    }
    return bytes;
}

} // namespace

GUID NewGuid()
{
    const auto b = RandomBytes();
    GUID g;
    g.Data1 = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
    g.Data2 = static_cast<std::uint16_t>((b[4] << 8) | b[5]);
    // The top four bits become the version: bytes AB CD give 0xABCD, masked to 0x0BCD, then
    // 0x4BCD.
    g.Data3 = static_cast<std::uint16_t>((((b[6] << 8) | b[7]) & 0x0FFF) | 0x4000);
    for (int i = 0; i < 8; ++i) {
        g.Data4[i] = b[8 + i];
    }
    // The top two bits become the variant: 0xFF turns into 0xBF, so the fourth group starts with
    // 8, 9, a or b.
    g.Data4[0] = static_cast<std::uint8_t>((g.Data4[0] & 0x3F) | 0x80);
    return g;
}

std::string FormatGuid(const GUID& g, GuidFormat format)
{
    const bool upper = format == GuidFormat::BracedUpper;
    const char* pattern = upper ? "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X"
                                : "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x";
    // Room for 36 characters and the closing NUL.
    char text[40];
    std::snprintf(text, sizeof text, pattern, static_cast<unsigned>(g.Data1), static_cast<unsigned>(g.Data2),
                  static_cast<unsigned>(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                  g.Data4[5], g.Data4[6], g.Data4[7]);
    if (format == GuidFormat::Plain) {
        return text;
    }
    return std::string("{") + text + "}";
}

std::optional<GUID> ParseGuid(std::string_view text)
{
    // A brace on one side only leaves 37 characters, which the length test below refuses.
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
        text = text.substr(1, 36);
    }
    if (text.size() != 36) {
        return std::nullopt;
    }
    std::array<std::uint8_t, 16> bytes{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size();) {
        // The groups hold whole pairs, so stepping by two lands exactly on each hyphen. The other
        // 32 characters fill all 16 bytes.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') {
                return std::nullopt;
            }
            ++i;
            continue;
        }
        const int hi = HexDigitValue(text[i]);
        const int lo = i + 1 < text.size() ? HexDigitValue(text[i + 1]) : -1;
        if (hi < 0 || lo < 0 || n >= bytes.size()) {
            return std::nullopt;
        }
        bytes[n++] = static_cast<std::uint8_t>((hi << 4) | lo);
        i += 2;
    }
    GUID g;
    g.Data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
              bytes[3];
    g.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    g.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i) {
        g.Data4[i] = bytes[8 + i];
    }
    return g;
}

} // namespace Platform
