// The trace provider "Norvik-Zodado-ApplicationHelper": "NorvikAppHelperRpcEndpoint" and the Ampora service client log through it.
#pragma once

#include "Norvik.Zodado.Client/logging/ZirEventSource.h"

#include <string_view>

namespace Norvik::Zodado::Logging {

class ApplicationHelperEventSource final : public ZirEventSource {
public:
    static constexpr std::string_view ProviderName = "Norvik-Zodado-ApplicationHelper";
    static constexpr GUID ProviderGuid{0x2b94e7d0, 0x1f63, 0x4a8c, {0xb5, 0x0e, 0x7d, 0x22, 0x91, 0x4f, 0xc6, 0x03}};

    // The one instance of the process, made on first use.
    static ApplicationHelperEventSource& Log();

private:
    ApplicationHelperEventSource();
};

} // namespace Norvik::Zodado::Logging
