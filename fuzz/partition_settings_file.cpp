// A monitor's grid file: any bytes. A slot yields only cells with width and
// height inside 0-1, and what is written back reads back as no more cells.
#include "Vistrel/partition/data/DPSettingsFile.h"

#include <array>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Lumira;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::array<DPRects, DPSettingsSlots> slots;
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        const bool found = ParseDPSettingsSlot(text, static_cast<std::int32_t>(slot), slots[slot]);
        if (found != !slots[slot].empty()) {
            std::abort();
        }
        for (const DPRect& r : slots[slot]) {
            if (!(r.left >= 0 && r.right <= 1 && r.top >= 0 && r.bottom <= 1 && r.right > r.left &&
                  r.bottom > r.top)) {
                std::abort();
            }
        }
    }
    const std::string written = FormatDPSettingsFile(slots);
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        DPRects again;
        // Six digits may close a cell thinner than they resolve; none appears.
        static_cast<void>(ParseDPSettingsSlot(written, static_cast<std::int32_t>(slot), again));
        if (again.size() > slots[slot].size()) {
            std::abort();
        }
    }
    return 0;
}
