// "AppsyncConfig.xml" is outside input: any bytes load settings or none, and
// what loaded is written and read again without a crash.
#include "Vistrel/appsync/AppSyncConfig.h"

#include "fuzz/support/FuzzStateRoot.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)Fuzz::FuzzStateRoot();
    Lumira::AppSyncConfig config(nullptr);
    if (config.ReadXmlText(std::string_view(reinterpret_cast<const char*>(data), size)) == 0) {
        Lumira::AppSyncConfig again(nullptr);
        (void)again.ReadXmlText(config.FormatXml());
    }
    return 0;
}
