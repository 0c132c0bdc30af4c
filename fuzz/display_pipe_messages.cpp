// The display service's pipe messages, whose answers any process serving the
// pipe can send: after a mode byte and two field numbers the input is an
// answer's frame, protected here first when the mode byte is odd (as a server
// with the key would), unprotected and checked as an exchange does, and its
// fields read. The input as a record must come back whole through encoding
// and unprotecting.
#include "Platform/shm/MemoryProtection.h"
#include "Vistrel/plugins/service/PipeMessage.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Lumira;
    static const bool installed = [] {
        Fuzz::FuzzStateRoot();
        Platform::InstallCrypt32Module();
        return true;
    }();
    (void)installed;
    Fuzz::FuzzInput input(data, size);
    const bool protect = (input.Byte() & 1) != 0;
    const std::uint32_t offset = input.UInt32() % 4096;
    const std::uint32_t field = input.UInt32() % 4096;
    const std::string_view rest = input.Rest();
    const std::vector<std::uint8_t> record(rest.begin(), rest.end());

    std::vector<std::uint8_t> frame = record;
    if (protect && !frame.empty() && frame.size() % 16 == 0 &&
        !Platform::CryptProtectMemory(frame.data(), static_cast<DWORD>(frame.size()),
                                      Platform::CRYPTPROTECTMEMORY_CROSS_PROCESS))
        std::abort();
    if (PipeMessage::Unprotect(frame)) {
        (void)GetU32(frame, offset);
        (void)GetText(frame, offset, field);
    }

    std::vector<std::uint8_t> encoded = PipeMessage::Encode(record);
    const std::size_t frameSize = PipeMessage::FrameSize(record.size());
    if (encoded.size() != frameSize + 16 || frameSize % 16 != 0 || frameSize <= record.size())
        std::abort();
    const std::span<std::uint8_t> sent(encoded.data(), frameSize);
    if (!PipeMessage::Unprotect(sent) || !std::equal(record.begin(), record.end(), sent.begin()))
        std::abort();
    PutU32(sent, offset, 0x01020304);
    if (offset + 4 <= sent.size() && GetU32(sent, offset) != 0x01020304)
        std::abort();
    PutText(sent, offset, field, rest);
    if (GetText(sent, offset, field).size() >= std::max<std::size_t>(field, 1))
        std::abort();
    return 0;
}
