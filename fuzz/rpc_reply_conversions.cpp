// A service's reply text read as each type a caller asks for: the member
// named by the input, converted to the type the input picks.
#include "Norvik.Zodado.Client/logging/SystemInformationEventSource.h"
#include "Norvik.Zodado.Client/rpc/JsonUtils.h"
#include "Norvik.Zodado.Client/rpc/ZirClientException.h"
#include "fuzz/support/FuzzInput.h"

#include <optional>
#include <string>

namespace {

using Norvik::Zodado::Client::RpcClientResult;
using Norvik::Zodado::Client::Utils::JsonUtils;

// The converted value is thrown away: what is tested is that the conversion to T ends in a value
// or in the client's own exception.
template <class T>
void Read(const RpcClientResult& result, std::string_view member)
{
    // Just ZirClientException counts as a refusal. Another exception type, such as a JSON library
    // error let through, leaves the entry point uncaught and stops the run.
    try {
        (void)JsonUtils::GetResultFromResponse<T>(&Norvik::Zodado::Logging::SystemInformationEventSource::Log(),
                                                  "Fuzz", result, member);
    } catch (const Norvik::Zodado::Client::Exceptions::ZirClientException&) {
        // refused as the reader documents
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::FuzzInput input(data, size);
    // The three reads share one cursor, so their order is the input's layout: type byte, member
    // name, reply text.
    const std::uint8_t type = input.Byte();
    const std::string member(input.TextUntil('\n'));
    const RpcClientResult result{0, std::string(input.Rest())};
    // The remainder maps any byte to a case: 25 gives 1, an optional string, and 11 or 23 reaches
    // the default. A new type needs a larger divisor, which changes what existing inputs select.
    switch (type % 12) {
    case 0: Read<nlohmann::json>(result, member); break;
    case 1: Read<std::optional<std::string>>(result, member); break;
    case 2: Read<bool>(result, member); break;
    case 3: Read<std::int8_t>(result, member); break;
    case 4: Read<std::uint8_t>(result, member); break;
    case 5: Read<std::int16_t>(result, member); break;
    case 6: Read<std::int32_t>(result, member); break;
    case 7: Read<std::uint32_t>(result, member); break;
    case 8: Read<std::int64_t>(result, member); break;
    case 9: Read<std::uint64_t>(result, member); break;
    case 10: Read<double>(result, member); break;
    default: Read<std::optional<std::int32_t>>(result, member); break;
    }
    return 0;
}
