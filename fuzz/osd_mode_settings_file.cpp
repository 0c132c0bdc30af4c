// The calibrated panel's mode settings file in the application's data folder,
// which other programs can rewrite: what it reads as must come back the same
// once written and read again.
#include "Vistrel/plugins/osd/ModeSettings.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto read = Lumira::ModeSettings::ParseXml(bytes);
    if (!read) {
        return 0;
    }
    const auto again = Lumira::ModeSettings::ParseXml(Lumira::ModeSettings::ToXml(*read));
    if (!read->empty() && again != read) {
        std::abort();
    }
    return 0;
}
