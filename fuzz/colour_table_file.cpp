// The colour table file "ct.dat", written outside the system: any bytes, the
// display's PNP id taken as the file's own panel id so that the entries are
// read too, then every list, map and primary the source hands out.
#include "Vistrel/display/colorspace/ColorSpaceDataBin.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const std::string_view field = file.substr(0, CColorSpaceDataBinQVZ2::kPanelIdSize);
    const std::string panel(field.substr(0, field.find('\0')));
    CColorSpaceDataBinQVZ2 source({1, panel});
    const bool matched = source.ReadImage(file);
    std::vector<std::string> gamuts, ramps, profiles;
    source.GetGamutNames(gamuts);
    source.GetGammaRampNames(ramps);
    source.GetColorProfileNames(profiles);
    if (matched != (gamuts.size() == CColorSpaceDataBinQVZ2::kEntryCount)) {
        std::abort();
    }
    for (const auto& name : gamuts) {
        if (name.size() > CColorSpaceDataBinQVZ2::kNameSize + 7) {
            std::abort();
        }
    }
    ColorSpaceRecords records;
    source.GetColorProfiles(records);
    source.GetGammaRamps(records);
    NativeGamut gamut{};
    source.GetNativeGamut(gamut);
    std::string id;
    source.GetPanelId(id);
    if (id.size() > CColorSpaceDataBinQVZ2::kPanelIdSize) {
        std::abort();
    }
    return 0;
}
