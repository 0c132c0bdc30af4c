// The trace provider "Norvik-Zodado-Quiller": "NorvikQuillerRpcEndpoint" log through it.
#pragma once

#include "Norvik.Zodado.Client/logging/ZirEventSource.h"

#include <string_view>

namespace Norvik::Zodado::Logging {

class QuillerEventSource final : public ZirEventSource {
public:
    static constexpr std::string_view ProviderName = "Norvik-Zodado-Quiller";
    static constexpr GUID ProviderGuid{0x41d8c96e, 0xa2b5, 0x4c37, {0x9f, 0x14, 0xe8, 0x60, 0x7b, 0xa3, 0x05, 0x5e}};

    // The one instance of the process, made on first use.
    static QuillerEventSource& Log();

private:
    QuillerEventSource();
};

} // namespace Norvik::Zodado::Logging
