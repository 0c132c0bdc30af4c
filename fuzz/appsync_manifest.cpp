// A package's "AppxManifest.xml" is outside input: any bytes give a display
// name or an empty text, never a crash.
#include "Vistrel/appsync/AppDisplayNames.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::u16string name =
        Lumira::ManifestDisplayNameFromXml(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)name;
    return 0;
}
