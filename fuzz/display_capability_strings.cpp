// A monitor's MCCS capability string, which the monitor itself reports, as the
// display layer's parser reads it: any bytes, embedded NULs included. Every
// kept code and value must be what two hex digits can give, the lists must
// stay within what a display's cache record holds, and each list must hold
// only its own kind of entry.
#include "Vistrel/display/CapabilityParser.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void CheckList(const std::vector<VcpEntry>& list, std::uint32_t continuous)
{
    if (list.size() > ParsedCapabilities::kMaxEntries)
        std::abort();
    for (const VcpEntry& entry : list) {
        if (entry.continuous != continuous || entry.code > 0xFF || (continuous == 1 && entry.code == 0))
            std::abort();
        for (const std::int32_t value : entry.values) {
            if (value < 0 || value > 0xFF)
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ParsedCapabilities parsed = ParseCapabilities(text);
    CheckList(parsed.discrete, 0);
    CheckList(parsed.continuous, 1);
    // Code 00 starts with a character worth 0: the digit or the punctuation after '9'.
    if (parsed.codeZero && text.find_first_of("0:;<=>?@") == std::string_view::npos)
        std::abort();
    return 0;
}
