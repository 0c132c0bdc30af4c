/*
 * Fills the two identity tables: the software one is computed entry by entry, the hardware one
 * comes from Test3DLut and is copied out as bytes.
 */
#include "Vistrel/display/intel_cui/CuiIdentityLut.h"

#include "Vistrel/display/ColorTables.h"

#include <cstring>
#include <vector>

namespace {

// For i = 16 the product 256 would wrap to 0 in a byte.
BYTE SoftwareLevel(int i) { return static_cast<BYTE>(i == 16 ? 255 : i * 16); }

} // namespace

void BuildIdentity3DLut(BYTE* table)
{
    for (int x = 0; x < 17; ++x) {
        for (int y = 0; y < 17; ++y) {
            for (int z = 0; z < 17; ++z) {
                // Entry (1, 2, 3) is number 326, at byte 1304.
                BYTE* entry = table + ((x * 17 + y) * 17 + z) * 4;
                entry[0] = SoftwareLevel(z);
                entry[1] = SoftwareLevel(y);
                entry[2] = SoftwareLevel(x);
                entry[3] = 0;
            }
        }
    }
}

void BuildHardwareIdentity3DLut(BYTE* table)
{
    std::vector<std::uint32_t> words(17 * 17 * 17, 0);
    Test3DLut(words.data());
    std::memcpy(table, words.data(), words.size() * 4);
}
