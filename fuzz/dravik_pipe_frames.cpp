// The display service's Dravik pipes: request frames as the service reads
// them, and the display count the driver reads from the service's reply. A
// frame that decodes must encode to a frame that decodes to the same request.
#include "Vistrel/display/display_service/DravikPipes.h"
#include "fuzz/support/FuzzInput.h"

#include <cstdlib>
#include <span>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace Dravik = Lumira::Dravik;
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto write = Dravik::DecodeWrite(bytes)) {
        const auto again = Dravik::DecodeWrite(Dravik::EncodeWrite(write->display, write->payload));
        if (!again || again->display != write->display || again->payload != write->payload)
            std::abort();
    }
    if (const auto read = Dravik::DecodeRead(bytes)) {
        const auto again = Dravik::DecodeRead(Dravik::EncodeRead(read->display, read->wanted));
        if (!again || again->display != read->display || again->wanted != read->wanted)
            std::abort();
    }
    const DWORD count = Dravik::ParseDisplayCount(std::string_view(reinterpret_cast<const char*>(data), size), 8);
    if (count > 8)
        std::abort();
    return 0;
}
