/*
 * Builds and checks the byte form of the pipe requests and reads the display count out of a text
 * reply. Encoders and decoders use the same word offsets, 4 for the display, 8 for the bytes
 * wanted and 12 for the payload length, so a change to one side needs the other.
 */
#include "Vistrel/display/display_service/DravikPipes.h"

#include <algorithm>

namespace Lumira::Dravik {

namespace {

void PutWord(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    // Lowest byte first whatever the host's order: 0x1234 is stored as 34 12 00 00. There is no
    // bounds check; callers make sure that four bytes exist.
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint32_t Word(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
    }
    return value;
}

} // namespace

std::vector<std::uint8_t> EncodeWrite(std::uint32_t display, std::span<const std::uint8_t> payload)
{
    // The length word carries the shortened length, so a cut request still passes DecodeWrite.
    const std::size_t length = std::min(payload.size(), MaxPayload);
    std::vector<std::uint8_t> request(HeaderSize + length, 0);
    PutWord(request, 4, display);
    PutWord(request, 12, static_cast<std::uint32_t>(length));
    std::copy_n(payload.begin(), length, request.begin() + HeaderSize);
    return request;
}

std::vector<std::uint8_t> EncodeRead(std::uint32_t display, std::uint32_t wanted)
{
    std::vector<std::uint8_t> request(HeaderSize, 0);
    PutWord(request, 4, display);
    PutWord(request, 8, wanted);
    return request;
}

std::optional<WriteRequest> DecodeWrite(std::span<const std::uint8_t> request)
{
    if (request.size() < HeaderSize) {
        return std::nullopt;
    }
    const std::uint32_t length = Word(request, 12);
    // The size test above has to come first: the subtraction is unsigned and would wrap for a
    // request shorter than the header.
    if (length > MaxPayload || request.size() - HeaderSize != length) {
        return std::nullopt;
    }
    return WriteRequest{Word(request, 4), {request.begin() + HeaderSize, request.end()}};
}

std::optional<ReadRequest> DecodeRead(std::span<const std::uint8_t> request)
{
    if (request.size() != HeaderSize) {
        return std::nullopt;
    }
    const std::uint32_t wanted = Word(request, 8);
    if (wanted == 0 || wanted > MaxRead) {
        return std::nullopt;
    }
    return ReadRequest{Word(request, 4), wanted};
}

DWORD ParseDisplayCount(std::string_view text, DWORD most)
{
    std::size_t at = text.find_first_not_of(" \t\r\n");
    if (at == std::string_view::npos) {
        return 0;
    }
    bool negative = false;
    if (text[at] == '+' || text[at] == '-') {
        negative = text[at] == '-';
        ++at;
    }
    long value = 0;
    bool digits = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        digits = true;
        // The cap keeps long digit runs from overflowing: the largest intermediate value is 1000 *
        // 10 + 9. With a limit of 8, "99999" ends at 1000 and is refused, while " 3 displays"
        // gives 3.
        value = std::min(value * 10 + (text[at] - '0'), 1000L);
    }
    if (!digits || negative || value > static_cast<long>(most)) {
        return 0;
    }
    return static_cast<DWORD>(value);
}

} // namespace Lumira::Dravik
