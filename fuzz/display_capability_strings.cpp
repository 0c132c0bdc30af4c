// A monitor's MCCS capability string, which the monitor itself reports: put
// in its display's cache record as a string read over DDC/CI would be, parsed,
// and every control code entry the parse counted read back.
#include "Vistrel/display/Caching.h"
#include "Vistrel/display/Capstring.h"
#include "Vistrel/display/Display.h"
#include "Vistrel/display/DisplayCacheLayout.h"
#include "fuzz/support/FuzzDisplayCache.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::shared_ptr<CCaching> cache = Fuzz::MakeFuzzDisplayCache("FuzzCapstring");
    static Fuzz::FuzzDisplay display;
    CCapstring parser;
    std::memset(cache->Record(0), 0, DisplayCache::kRecordSize);
    // The string as read: its characters and a terminator.
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!parser.setCapsToCache(&display, text.c_str(), static_cast<DWORD>(text.size() + 1)))
        std::abort();
    if (!parser.ParseCapString(&display))
        return 0;
    if (parser.DiscreteCount() < 0 || parser.DiscreteCount() > int(DisplayCache::kVcpEntries) ||
        parser.ContinuousCount() < 0 || parser.ContinuousCount() > int(DisplayCache::kVcpEntries))
        std::abort();
    for (int i = 0; i < parser.DiscreteCount(); ++i)
        (void)parser.GetDiscreteVcpEntry(&display, static_cast<DWORD>(i));
    for (int i = 0; i < parser.ContinuousCount(); ++i)
        (void)parser.GetContinuousVcpEntry(&display, static_cast<DWORD>(i));
    return 0;
}
