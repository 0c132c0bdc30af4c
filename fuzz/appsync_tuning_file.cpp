// "apptuning.cfg" is outside input: any bytes give default records or none,
// and the records are added to a configuration without a crash.
#include "Vistrel/appsync/AppSyncConfig.h"

#include "fuzz/support/FuzzStateRoot.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)Fuzz::FuzzStateRoot();
    auto records = Lumira::AppSyncConfig::ParseTuningFile(std::string_view(reinterpret_cast<const char*>(data), size));
    if (records) {
        Lumira::AppSyncConfig config(nullptr);
        (void)config.AddRecords(records->data(), records->size());
    }
    return 0;
}
