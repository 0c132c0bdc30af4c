// The reply of a BIOS WMI command as the service sends it: the reply object,
// its return code and its Base64 return data, every byte read by index.
#include "Norvik.Zodado.Client/krel/BiosWmiReply.h"
#include "Norvik.Zodado.Client/logging/SystemInformationEventSource.h"
#include "Norvik.Zodado.Client/rpc/JsonUtils.h"
#include "Norvik.Zodado.Client/rpc/ZirClientException.h"

#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper::Detail;
    using Norvik::Zodado::Client::RpcClientResult;
    using Norvik::Zodado::Client::Utils::JsonUtils;
    const RpcClientResult result{0, std::string(reinterpret_cast<const char*>(data), size)};
    try {
        const auto reply = JsonUtils::GetResultFromResponse<nlohmann::json>(
            &Norvik::Zodado::Logging::SystemInformationEventSource::Log(), "Fuzz", result);
        (void)ReturnCodeOf(reply);
        const auto bytes = ReturnDataOf(reply);
        for (std::size_t i = 0; i <= bytes.size() && i < 256; ++i)
            (void)ByteAt(bytes, i);
    } catch (const Norvik::Zodado::Client::Exceptions::ZirClientException&) {
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
        // all refusals the reader documents
    }
    return 0;
}
