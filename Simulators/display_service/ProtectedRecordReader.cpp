/*
 * Reads one message from a client and hands back its unprotected record at exactly the size asked
 * for, or nothing.
 */
#include "Simulators/display_service/ProtectedRecordReader.h"

#include "Vistrel/plugins/service/PipeMessage.h"

namespace Simulators::DisplayService {

namespace {

// Larger than any frame of the service's protected pipes.
constexpr std::size_t MaxFrameBytes = 1024;

} // namespace

std::optional<std::vector<std::uint8_t>> ReadProtectedRecord(Platform::PipeConnection& connection,
                                                             std::size_t recordSize)
{
    std::vector<std::uint8_t> frame(MaxFrameBytes, 0);
    std::size_t read = 0;
    if (!connection.Read(frame, read) || read == 0) {
        return std::nullopt;
    }
    frame.resize(read);
    // The size is compared after unprotecting, so the resize below can only shorten the record,
    // never pad it with zeros.
    if (!Lumira::PipeMessage::Unprotect(frame) || frame.size() < recordSize) {
        return std::nullopt;
    }
    frame.resize(recordSize);
    return frame;
}

} // namespace Simulators::DisplayService
