// The simulated display service's send socket: any process of the user can
// write it one line, which must be a command and values or nothing at all.
#include "Simulators/display_service/SendCommand.h"

#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Simulators::DisplayService;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto request = ParseSendRequest(text);
    if (!request)
        return 0;
    // What is handed on reads back as the same request, never longer than what came.
    const std::string canonical = FormatSendRequest(*request);
    if (request->values.size() > MaxSendValues || canonical.size() > size || ParseSendRequest(canonical) != request)
        std::abort();
    return 0;
}
