// "appsync_filter.xml" is outside input: any bytes give a list or none, and
// what was read, written, reads again. Writing makes every entry a desktop
// program and identities rebuild their texts, so the first write may merge
// entries; from the second write on the file stays the same.
#include "Vistrel/appsync/AppSyncFilterFile.h"

#include "fuzz/support/FuzzStateRoot.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)Fuzz::FuzzStateRoot();
    const auto read = Lumira::ParseFilterText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!read) {
        return 0;
    }
    const auto again = Lumira::ParseFilterText(Lumira::FormatFilter(*read));
    if (!again || again->size() > read->size()) {
        std::abort();
    }
    const std::string written = Lumira::FormatFilter(*again);
    const auto third = Lumira::ParseFilterText(written);
    if (!third || Lumira::FormatFilter(*third) != written) {
        std::abort();
    }
    return 0;
}
