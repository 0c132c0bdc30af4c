// EDID base blocks as monitors, drivers and the registry report them, of any
// length: held in the record and decoded (PnP id, serial text, model code,
// chromaticity), and the display helpers that read serial texts through it.
#include "Vistrel/display/DisplayUtilities.h"
#include "Vistrel/display/EdidRecord.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto edid = LumiraSDK::sEDID_V1::FromBytes(std::span<const BYTE>(data, size));
    if (edid.GetPnpId().size() != 7) {
        std::abort();
    }
    std::string serial;
    if (edid.GetSerialNumber(serial) && serial.size() > LumiraSDK::sEDID_V1::kDescriptorTextSize) {
        std::abort();
    }
    if (edid.GetModelCode()[5] != '\0') {
        std::abort();
    }
    const auto c = edid.GetChromaticity();
    for (double v : {c.redX, c.redY, c.greenX, c.greenY, c.blueX, c.blueY, c.whiteX, c.whiteY}) {
        if (!(v >= 0.0 && v < 1.0)) {
            std::abort();
        }
    }
    // Exactly the room given, so a write past it is seen.
    for (std::size_t room : {std::size_t{1}, std::size_t{5}, std::size_t{100}}) {
        std::string buffer(room, 'x');
        GetEdidSerialNumber(edid.bytes.data(), buffer.data(), buffer.size());
        if (buffer[room - 1] != '\0' && buffer[room - 1] != 'x') {
            std::abort();
        }
    }
    std::array<char, 6> code{};
    GetEdidPanelCode(edid.bytes.data(), code.data());
    return 0;
}
