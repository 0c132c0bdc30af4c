// EDID bytes, which the monitor itself reports: 128 of them in a display's
// cache record, then every numbered display-information request answered
// from them into a buffer of the size the input names, and the EDID helpers
// that read serial numbers and panel codes.
#include "Vistrel/display/Caching.h"
#include "Vistrel/display/Display.h"
#include "Vistrel/display/DisplayCacheLayout.h"
#include "Vistrel/display/DisplayUtilities.h"
#include "fuzz/support/FuzzClock.h"
#include "fuzz/support/FuzzDisplayCache.h"
#include "fuzz/support/FuzzInput.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A display without DDC waits out its retry steps before it answers.
    Fuzz::UseAutoAdvancingClock();
    static const std::shared_ptr<CCaching> cache = Fuzz::MakeFuzzDisplayCache("FuzzEdid");
    static Fuzz::FuzzDisplay display;
    Fuzz::FuzzInput input(data, size);
    const std::uint8_t room = input.Byte();
    const std::uint8_t index = input.Byte() % DisplayCache::kRecordCount;
    const std::string_view bytes = input.Rest();
    std::array<BYTE, DisplayCache::kEdidSize> edid{};
    std::memcpy(edid.data(), bytes.data(), std::min(bytes.size(), edid.size()));

    std::uint8_t* record = cache->Record(index);
    std::memset(record, 0, DisplayCache::kRecordSize);
    std::memcpy(record + DisplayCache::kEdid, edid.data(), edid.size());
    display.SetDisplayIndex(index);
    // 0 stands for a buffer large enough for any answer.
    const DWORD capacity = room ? room : 1024;
    for (int code = 99; code <= 132; ++code) {
        // Exactly the capacity, so a write past it is seen.
        std::vector<char> buffer(capacity);
        DWORD length = capacity;
        const int result = cache->GetDisplayInfo(&display, code, buffer.data(), &length);
        if (result == 0 && length > capacity)
            std::abort();
    }
    std::vector<char> serial(room);
    (void)GetEdidSerialNumber(edid.data(), serial.data(), serial.size());
    char panel[6];
    (void)GetEdidPanelCode(edid.data(), panel);
    std::vector<char> id(room);
    (void)FormatSerialNumberId(edid.data(), id.data(), id.size());
    return 0;
}
