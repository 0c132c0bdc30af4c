// The display service's pipe message: a record framed to a multiple of 16
// bytes with an 8-bit checksum in its last byte, scrambled, then protected
// for other processes with "Crypt32.dll". Stateless; any thread may call it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Lumira {

class PipeMessage {
public:
    // (n + 17) with the low four bits cleared.
    static std::size_t FrameSize(std::size_t recordSize);

    // Byte i ^= (i + A) mod M; applying it twice gives the input back.
    static void Scramble(std::span<std::uint8_t> frame);

    // A buffer of S + 16 bytes whose first S bytes are the frame; empty when
    // protection is unavailable, so no frame leaves unprotected.
    static std::vector<std::uint8_t> Encode(std::span<const std::uint8_t> record);

    // In place: unprotect, unscramble, check the sum. False for a length of 0
    // or one that is not a multiple of 16, or when unprotection fails.
    static bool Unprotect(std::span<std::uint8_t> frame);

    // One round trip on a message-mode pipe (15000 ms). On success the first
    // `reply.size()` bytes of the answer's frame are copied into `reply`,
    // which may be the request itself. A pipe served by another user, or by
    // another process than `expectedServer` when one is given, is sent nothing.
    static bool Exchange(std::string_view pipeName, std::span<const std::uint8_t> request,
                         std::span<std::uint8_t> reply, std::size_t& replySize,
                         std::optional<std::uint32_t> expectedServer = std::nullopt);

    static constexpr std::uint32_t TimeoutMs = 15000;
};

// Little-endian field access of pipe records by offset (PipeRecord.h names
// the fields); reads and writes past the record do nothing (reads give 0).
void PutU32(std::span<std::uint8_t> record, std::size_t offset, std::uint32_t value);
std::uint32_t GetU32(std::span<const std::uint8_t> record, std::size_t offset);
// A zero-terminated narrow text cut to `field - 1` bytes.
void PutText(std::span<std::uint8_t> record, std::size_t offset, std::size_t field, std::string_view text);
std::string_view GetText(std::span<const std::uint8_t> record, std::size_t offset, std::size_t field);
// The same for UTF-16 texts (`field` in bytes, given as UTF-8 here): written
// cut to field / 2 - 1 units, read to the first zero unit inside the field.
void PutWideText(std::span<std::uint8_t> record, std::size_t offset, std::size_t field, std::string_view text);
std::string GetWideText(std::span<const std::uint8_t> record, std::size_t offset, std::size_t field);

} // namespace Lumira
