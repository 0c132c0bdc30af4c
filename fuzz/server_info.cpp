// The server information text a service hands over when a connection opens,
// and the version inside it.
#include "Norvik.Zodado.Client/rpc/ServerInfoConverter.h"
#include "Norvik.Zodado.Client/rpc/VersionNumber.h"

#include <cstdlib>
#include <exception>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using Norvik::Zodado::Client::ServerInfoConverter;
    using Norvik::Zodado::Client::VersionNumber;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        (void)ServerInfoConverter::Deserialize(text);
    } catch (const std::exception&) {
        // refused as the converter documents
    }
    // A version that reads writes back to a text that reads as the same version.
    if (auto version = VersionNumber::TryParse(text)) {
        auto again = VersionNumber::TryParse(version->ToString());
        if (!again || *again != *version)
            std::abort();
    }
    return 0;
}
