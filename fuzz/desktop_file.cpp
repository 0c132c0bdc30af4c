// The virtual desktop's file, which every process under the state root reads:
// refused or read whole, and what was read is written back the same.
#include "Platform/desktop/VirtualDesktop.h"
#include "Platform/json/JsonParse.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto json = Platform::ParseJsonOrDiscarded<nlohmann::json>(text);
    std::string error;
    const auto desktop = Platform::VirtualDesktop::FromJson(json, &error);
    if (desktop) {
        const auto again = Platform::VirtualDesktop::FromJson(desktop->ToJson(), &error);
        if (!again || !(*again == *desktop)) {
            std::abort();
        }
    }
    return 0;
}
