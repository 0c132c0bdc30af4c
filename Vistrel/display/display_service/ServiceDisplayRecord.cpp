/*
 * Converts a display record to and from its fixed 208-byte form. ToBytes and FromBytes must agree
 * on every offset: words at 0, 4 and 8, 32-byte texts at 12 and 44, the 128-byte EDID at 76 and
 * the key at 204. Words are built by shifts, so the byte order does not depend on the host.
 */
#include "Vistrel/display/display_service/ServiceDisplayRecord.h"

#include <algorithm>
#include <cstring>

namespace {

void PutWord(std::array<BYTE, ServiceDisplayRecord::kSize>& bytes, std::size_t offset, DWORD value)
{
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<BYTE>(value >> (8 * i));
    }
}

DWORD Word(std::span<const BYTE, ServiceDisplayRecord::kSize> bytes, std::size_t offset)
{
    DWORD value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<DWORD>(bytes[offset + i]) << (8 * i);
    }
    return value;
}

// Longer text is cut to 31 characters. No terminator is written: it comes from the zeroed array
// that ToBytes starts with.
void PutText(std::array<BYTE, ServiceDisplayRecord::kSize>& bytes, std::size_t offset, const std::string& text)
{
    std::memcpy(bytes.data() + offset, text.data(), std::min(text.size(), ServiceDisplayRecord::kTextSize - 1));
}

std::string Text(std::span<const BYTE, ServiceDisplayRecord::kSize> bytes, std::size_t offset)
{
    const auto* start = reinterpret_cast<const char*>(bytes.data() + offset);
    // The limit keeps text without a terminator from running into the next field.
    return std::string(start, strnlen(start, ServiceDisplayRecord::kTextSize - 1));
}

} // namespace

std::array<BYTE, ServiceDisplayRecord::kSize> ServiceDisplayRecord::ToBytes() const
{
    std::array<BYTE, kSize> bytes{};
    PutWord(bytes, 0, monitorNumber);
    PutWord(bytes, 4, serviceNumber);
    PutWord(bytes, 8, present);
    PutText(bytes, 12, monitorId);
    PutText(bytes, 44, serial);
    std::copy(edid.begin(), edid.end(), bytes.begin() + 76);
    PutWord(bytes, 204, key);
    return bytes;
}

ServiceDisplayRecord ServiceDisplayRecord::FromBytes(std::span<const BYTE, kSize> bytes)
{
    ServiceDisplayRecord record;
    record.monitorNumber = Word(bytes, 0);
    record.serviceNumber = Word(bytes, 4);
    record.present = Word(bytes, 8);
    record.monitorId = Text(bytes, 12);
    record.serial = Text(bytes, 44);
    std::copy_n(bytes.begin() + 76, record.edid.size(), record.edid.begin());
    record.key = Word(bytes, 204);
    return record;
}
