// "PowerButtonConfig.xml" as the on-screen-display plug-in reads it back at
// start; what it keeps must survive being written and read again. The input
// is the file.
#include "Vistrel/plugins/osd/PowerButtonConfig.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Lumira;
    const auto settings = ParsePowerButtonConfig(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!settings) {
        return 0;
    }
    const auto again = ParsePowerButtonConfig(FormatPowerButtonConfig(*settings));
    if (settings->empty() ? again.has_value() && !again->empty() : again != settings)
        std::abort();
    return 0;
}
