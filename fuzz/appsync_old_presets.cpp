// The older product's "AppSync.xml" is outside input: any bytes give records
// or none, never a crash.
#include "Vistrel/appsync/AppSyncConfig.h"

#include "fuzz/support/FuzzStateRoot.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)Fuzz::FuzzStateRoot();
    Lumira::AppSyncConfig config(nullptr);
    auto records = config.ReadOldPresetsText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (records) {
        (void)config.AddRecords(records->data(), records->size());
    }
    return 0;
}
