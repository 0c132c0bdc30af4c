// EDID base blocks of any length, as a monitor hands them over, into the texts
// of the display information page.
#include "Vistrel/ui/viewmodels/EdidItems.h"

#include <cstdlib>
#include <span>
#include <string>

namespace {

void CheckText(const std::string& text)
{
    // Every item is a short line of plain characters.
    if (text.size() >= 64) {
        std::abort();
    }
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> edid(data, size);
    std::string text;
    for (std::int32_t item = 118; item <= 131; ++item) {
        Lumira::FormatEdidItem(edid, item, text);
        CheckText(text);
    }
    CheckText(Lumira::EdidSignalText(edid));
    CheckText(Lumira::EdidScreenSizeText(edid));
    return 0;
}
