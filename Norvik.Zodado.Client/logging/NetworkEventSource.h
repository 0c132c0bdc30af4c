// The trace provider "Norvik-Zodado-Network": "NorvikNetworkRpcEndpoint" log through it.
#pragma once

#include "Norvik.Zodado.Client/logging/ZirEventSource.h"

#include <string_view>

namespace Norvik::Zodado::Logging {

class NetworkEventSource final : public ZirEventSource {
public:
    static constexpr std::string_view ProviderName = "Norvik-Zodado-Network";
    static constexpr GUID ProviderGuid{0x9e07b4c1, 0x52da, 0x4f16, {0x83, 0x6b, 0x0a, 0xf9, 0x3e, 0x57, 0x28, 0xd4}};

    // The one instance of the process, made on first use.
    static NetworkEventSource& Log();

private:
    NetworkEventSource();
};

} // namespace Norvik::Zodado::Logging
