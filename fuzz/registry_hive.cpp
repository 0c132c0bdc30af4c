// Registry hive files, which any process of the user can write: a hive that
// reads must write back to a text that reads as the same hive.
#include "Platform/registry/HiveDocument.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Platform::RegistryDetail;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto hive = ParseHive(text);
    if (!hive)
        return 0;
    const std::string written = SerializeHive(*hive);
    auto again = ParseHive(written);
    if (!again || SerializeHive(*again) != written)
        std::abort();
    return 0;
}
