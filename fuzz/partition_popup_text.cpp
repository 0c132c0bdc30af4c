// Texts of the partition message popup, which come from the language
// libraries' string tables: whatever the bytes, at most ten lines of at most
// 299 units in all, none holding a line break.
#include "Vistrel/partition/windows/PartitionMessagePopup.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto lines = Lumira::MessagePopup::SplitText(text);
    if (lines.size() > Lumira::MessagePopup::MaxLines) {
        std::abort();
    }
    std::size_t units = 0;
    for (const std::u16string& line : lines) {
        if (line.find(u'\n') != std::u16string::npos) {
            std::abort();
        }
        units += line.size();
    }
    if (units > Lumira::MessagePopup::MaxTextUnits) {
        std::abort();
    }
    return 0;
}
