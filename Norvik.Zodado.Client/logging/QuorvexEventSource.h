// The trace provider "Norvik-Zodado-Quorvex": "NorvikQuorvexRpcEndpoint" log through it.
#pragma once

#include "Norvik.Zodado.Client/logging/ZirEventSource.h"

#include <string_view>

namespace Norvik::Zodado::Logging {

class QuorvexEventSource final : public ZirEventSource {
public:
    static constexpr std::string_view ProviderName = "Norvik-Zodado-Quorvex";
    static constexpr GUID ProviderGuid{0x75ae02f4, 0xc860, 0x4d5a, {0x8e, 0x29, 0xb6, 0x4c, 0x13, 0xf0, 0x9d, 0x71}};

    // The one instance of the process, made on first use.
    static QuorvexEventSource& Log();

private:
    QuorvexEventSource();
};

} // namespace Norvik::Zodado::Logging
