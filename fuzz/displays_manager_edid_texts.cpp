// EDID bytes as the registry keeps them for a monitor, of any length: the
// identity texts, digital interface and preferred timing the displays plug-in
// reads from them.
#include "Vistrel/plugins/displays/DisplayEdidTexts.h"

#include <cstdlib>
#include <span>
#include <string>

namespace {

// Characters of a UTF-8 text.
std::size_t Characters(const std::string& text)
{
    std::size_t count = 0;
    for (unsigned char c : text) {
        count += (c & 0xC0) != 0x80;
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace Texts = Lumira::DisplayEdidTexts;
    const auto edid = LumiraSDK::sEDID_V1::FromBytes(std::span<const BYTE>(data, size));
    const std::string code = Texts::ManufacturerCode(edid);
    if (code.size() != 3 || Texts::ModelId(edid).size() != 7 || Texts::ManufacturerName(code).empty()) {
        std::abort();
    }
    if (Characters(Texts::MonitorName(edid)) > LumiraSDK::sEDID_V1::kDescriptorTextSize) {
        std::abort();
    }
    const std::string serial = Texts::SerialText(edid);
    if (serial.size() > LumiraSDK::sEDID_V1::kDescriptorTextSize) {
        std::abort();
    }
    for (unsigned char c : serial) {
        if (c < 0x20 || c > 0x7F) {
            std::abort();
        }
    }
    const std::int32_t input = Texts::DigitalInterface(edid);
    if (input < -1 || input > 15) {
        std::abort();
    }
    if (const auto timing = Texts::PreferredTimingOf(edid)) {
        if (timing->width < 0 || timing->height < 0 || timing->refresh < 0 || timing->refresh == 59 ||
            timing->refresh == 61) {
            std::abort();
        }
    }
    return 0;
}
