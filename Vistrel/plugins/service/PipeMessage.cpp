/*
 * Frames a record for a named pipe, makes one round trip with it and gives access to the fields of
 * plain records. Exchange drives the work: Encode adds the sum, scrambles and protects, the pipe
 * call checks the server, and Unprotect undoes those steps in reverse order before the answer
 * reaches the caller. A change to one direction needs the matching change in the other, and in the
 * service. The field functions work on a record before encoding or after a successful exchange.
 */
#include "Vistrel/plugins/service/PipeMessage.h"

#include "Vistrel/plugins/service/PipeScramble.h"

#include "Platform/core/LastError.h"
#include "Platform/core/Text.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/pipes/NamedPipeClient.h"
#include "Platform/shm/MemoryProtection.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace Lumira {

namespace {

// Loaded from the system folder the first time and kept: later calls take
// the handle already loaded instead of adding a reference each time.
Platform::PFN_CRYPT_PROTECT_MEMORY Crypt32Function(std::string_view name)
{
    HMODULE crypt32 = Platform::GetModuleHandle("Crypt32.dll");
    if (crypt32 == nullptr) {
        crypt32 = Platform::LoadLibrary("Crypt32.dll", Platform::LoadScope::SystemFolder);
    }
    if (crypt32 == nullptr) {
        return nullptr;
    }
    // Protecting and unprotecting have the same signature, so one pointer type serves both names.
    return reinterpret_cast<Platform::PFN_CRYPT_PROTECT_MEMORY>(Platform::GetProcAddress(crypt32, name));
}

// The sum wraps at 256: bytes 200 and 100 give 44.
std::uint8_t Sum(std::span<const std::uint8_t> bytes)
{
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes) {
        sum = static_cast<std::uint8_t>(sum + b);
    }
    return sum;
}

} // namespace

// A 520-byte record gives 537, cut to 528. At least two bytes are left after the record, so the
// sum in the last byte never overwrites it; 15 bytes need a frame of 32. Memory protection
// requires a multiple of 16.
std::size_t PipeMessage::FrameSize(std::size_t recordSize) { return (recordSize + 17) & ~static_cast<std::size_t>(15); }

void PipeMessage::Scramble(std::span<std::uint8_t> frame)
{
    // The mask depends on the position, so the span must begin at the first byte of the frame.
    for (std::size_t i = 0; i < frame.size(); ++i) {
        frame[i] ^= static_cast<std::uint8_t>((i + PipeScramble::Addend) % PipeScramble::Modulus);
    }
}

std::vector<std::uint8_t> PipeMessage::Encode(std::span<const std::uint8_t> record)
{
    const std::size_t size = FrameSize(record.size());
    // The zero fill makes the padding between record and sum predictable. The 16 bytes after the
    // frame are neither protected nor sent by Exchange.
    std::vector<std::uint8_t> buffer(size + 16, 0);
    std::copy(record.begin(), record.end(), buffer.begin());
    const std::span<std::uint8_t> frame(buffer.data(), size);
    // The sum covers the plain bytes and the padding, so it has to be set before scrambling.
    frame[size - 1] = Sum(frame.first(size - 1));
    Scramble(frame);
    auto protect = Crypt32Function("CryptProtectMemory");
    if (protect == nullptr || !protect(frame.data(), static_cast<DWORD>(size), Platform::CRYPTPROTECTMEMORY_CROSS_PROCESS)) {
        // Never send a frame in the clear.
        return {};
    }
    return buffer;
}

bool PipeMessage::Unprotect(std::span<std::uint8_t> frame)
{
    // Rejecting an empty frame also keeps the last-byte access below valid.
    if (frame.empty() || frame.size() % 16 != 0) {
        return false;
    }
    auto unprotect = Crypt32Function("CryptUnprotectMemory");
    if (unprotect == nullptr ||
        !unprotect(frame.data(), static_cast<DWORD>(frame.size()), Platform::CRYPTPROTECTMEMORY_CROSS_PROCESS)) {
        return false;
    }
    // The frame has already been changed in place here, so its content is of no use when the sum
    // does not match.
    Scramble(frame);
    return Sum(frame.first(frame.size() - 1)) == frame.back();
}

bool PipeMessage::Exchange(std::string_view pipeName, std::span<const std::uint8_t> request,
                           std::span<std::uint8_t> reply, std::size_t& replySize,
                           std::optional<std::uint32_t> expectedServer)
{
    replySize = reply.size();
    std::vector<std::uint8_t> buffer = Encode(request);
    if (buffer.empty()) {
        return false;
    }
    const std::size_t size = FrameSize(request.size());
    // The answer gets the request's frame size plus 16 bytes: 544 for a 520-byte record.
    std::vector<std::uint8_t> answer(size + 16, 0);
    std::size_t read = 0;
    const std::uint32_t user = static_cast<std::uint32_t>(::geteuid());
    // The server is checked before anything is written to it.
    auto trusted = [&](const Platform::PeerCredentials& server) {
        return server.uid == user && (!expectedServer || static_cast<std::uint32_t>(server.pid) == *expectedServer);
    };
    if (!Platform::CallNamedPipe(pipeName, std::span<const std::uint8_t>(buffer.data(), size), answer, read,
                                 Platform::Milliseconds(TimeoutMs), trusted)) {
        return false;
    }
    // The length is checked before a span is built over that many bytes of the buffer.
    if (read > answer.size() || !Unprotect(std::span<std::uint8_t>(answer.data(), read))) {
        return false;
    }
    // Copying comes last, so a failed exchange leaves the caller's bytes as they were, even when
    // reply is the request itself. An answer shorter than reply leaves the rest of it unchanged.
    std::memcpy(reply.data(), answer.data(), std::min(reply.size(), read));
    return true;
}

void PutU32(std::span<std::uint8_t> record, std::size_t offset, std::uint32_t value)
{
    // The offset is tested first because the unsigned subtraction would wrap for an offset past
    // the end.
    if (offset > record.size() || record.size() - offset < 4) {
        return;
    }
    // The lowest byte goes first: 0x01020304 is stored as 04 03 02 01.
    for (std::size_t i = 0; i < 4; ++i) {
        record[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint32_t GetU32(std::span<const std::uint8_t> record, std::size_t offset)
{
    if (offset > record.size() || record.size() - offset < 4) {
        return 0;
    }
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(record[offset + i]) << (8 * i);
    }
    return value;
}

void PutText(std::span<std::uint8_t> record, std::size_t offset, std::size_t field, std::string_view text)
{
    // A field of 0 is refused because field - 1 would wrap to a huge length.
    if (field == 0 || offset > record.size() || record.size() - offset < field) {
        return;
    }
    const std::size_t length = std::min(text.size(), field - 1);
    std::memcpy(record.data() + offset, text.data(), length);
    // Clears the terminator and everything after it, so no bytes of a longer earlier text remain.
    std::memset(record.data() + offset + length, 0, field - length);
}

std::string_view GetText(std::span<const std::uint8_t> record, std::size_t offset, std::size_t field)
{
    if (offset > record.size() || record.size() - offset < field) {
        return {};
    }
    const char* start = reinterpret_cast<const char*>(record.data() + offset);
    // The view points into the record and is valid only as long as those bytes are. A text without
    // a zero ends at the field's width.
    return std::string_view(start, strnlen(start, field));
}

void PutWideText(std::span<std::uint8_t> record, std::size_t offset, std::size_t field, std::string_view text)
{
    if (field < 2 || offset > record.size() || record.size() - offset < field) {
        return;
    }
    const std::u16string wide = Platform::Utf8ToUtf16(text);
    // One unit is kept for the terminator: a 10-byte field holds 4 units, a 2-byte field none.
    const std::size_t units = std::min(wide.size(), field / 2 - 1);
    std::memset(record.data() + offset, 0, field);
    for (std::size_t i = 0; i < units; ++i) {
        record[offset + 2 * i] = static_cast<std::uint8_t>(wide[i]);
        record[offset + 2 * i + 1] = static_cast<std::uint8_t>(wide[i] >> 8);
    }
}

std::string GetWideText(std::span<const std::uint8_t> record, std::size_t offset, std::size_t field)
{
    if (offset > record.size() || record.size() - offset < field) {
        return {};
    }
    std::u16string wide;
    // Stops before an odd last byte, which cannot form a whole unit.
    for (std::size_t i = 0; i + 1 < field; i += 2) {
        const char16_t unit = static_cast<char16_t>(record[offset + i] | (record[offset + i + 1] << 8));
        if (unit == 0) {
            break;
        }
        wide.push_back(unit);
    }
    return Platform::Utf16ToUtf8(wide);
}

} // namespace Lumira
