// A monitor's capability string as the DDC plug-in's channel reads it, from the
// monitor or from the registry: the received bytes cut at their terminator,
// then the vcp list and the model. Every listed code must be a real one and
// the model must come from the text.
#include "Vistrel/plugins/ddc/CapabilityList.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = Lumira::TerminatedText(reinterpret_cast<const char*>(data), size);
    if (text.size() > size || text.find('\0') != std::string_view::npos)
        std::abort();
    const Lumira::CapabilityList list = Lumira::ParseCapabilityList(text);
    for (const auto& [code, entry] : list.codes) {
        if (code == 0 || entry.code != code || !entry.readable || entry.values.size() > text.size())
            std::abort();
    }
    if (list.model && text.find(*list.model) == std::string_view::npos)
        std::abort();
    if (!list.codes.empty() && text.find("vcp(") == std::string_view::npos)
        std::abort();
    return 0;
}
