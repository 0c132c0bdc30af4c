// A display's "gdi.gammaramp" as found on disk: any bytes. A block is taken
// only whole, and goes out again as the bytes it came from.
#include "Vistrel/color/gamma/GdiGammaFiles.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Lumira;
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    GammaRampBlock block;
    block.red[7] = 0x1234;
    const bool taken = DecodeGammaRampFile(file, block);
    if (!taken) {
        if (block.red[7] != 0x1234) {
            std::abort();
        }
        return 0;
    }
    if (size < GammaRampFileBytes || EncodeGammaRampFile(block) != file.substr(0, GammaRampFileBytes)) {
        std::abort();
    }
    return 0;
}
