// The simulated display service's send socket: any process of the user can
// write it one line, which must be a command and values or nothing at all.
#include "Simulators/display_service/SendCommand.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Simulators::DisplayService;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto request = ParseSendRequest(text);
    if (!request)
        return 0;
    // Only the canonical form is a request, so it reads back as it came.
    if (request->values.size() > MaxSendValues || FormatSendRequest(*request) != text)
        std::abort();
    return 0;
}
