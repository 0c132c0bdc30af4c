// A profile's action file is outside input: any bytes give its records or
// none, and records read back from what they were written as.
#include "Vistrel/appsync/AppActionStore.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using Lumira::AppActionStore;
    const auto records = AppActionStore::ParseFile(std::string_view(reinterpret_cast<const char*>(data), size));
    if (records) {
        const auto again = AppActionStore::ParseFile(AppActionStore::FormatFile(*records));
        if (!again || again->size() != records->size()) {
            std::abort();
        }
    }
    return 0;
}
