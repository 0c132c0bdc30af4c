// The trace provider "Norvik-Zodado-Diagnostics": "NorvikDiagnosticsRpcEndpoint" log through it.
#pragma once

#include "Norvik.Zodado.Client/logging/ZirEventSource.h"

#include <string_view>

namespace Norvik::Zodado::Logging {

class DiagnosticsEventSource final : public ZirEventSource {
public:
    static constexpr std::string_view ProviderName = "Norvik-Zodado-Diagnostics";
    static constexpr GUID ProviderGuid{0xd3265f0b, 0x7e19, 0x4b92, {0xa4, 0xc7, 0x31, 0x0d, 0xe2, 0x96, 0x6f, 0x8a}};

    // The one instance of the process, made on first use.
    static DiagnosticsEventSource& Log();

private:
    DiagnosticsEventSource();
};

} // namespace Norvik::Zodado::Logging
