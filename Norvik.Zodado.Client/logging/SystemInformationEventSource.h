// The trace provider "Norvik-Zodado-SystemInformation": "NorvikSysInfoRpcEndpoint" and every endpoint outside the table log through it.
#pragma once

#include "Norvik.Zodado.Client/logging/ZirEventSource.h"

#include <string_view>

namespace Norvik::Zodado::Logging {

class SystemInformationEventSource final : public ZirEventSource {
public:
    static constexpr std::string_view ProviderName = "Norvik-Zodado-SystemInformation";
    static constexpr GUID ProviderGuid{0x6c1f3a52, 0x8d47, 0x4e0b, {0x9a, 0x31, 0x52, 0xe7, 0x0c, 0x84, 0xb2, 0x19}};

    // The one instance of the process, made on first use.
    static SystemInformationEventSource& Log();

private:
    SystemInformationEventSource();
};

} // namespace Norvik::Zodado::Logging
