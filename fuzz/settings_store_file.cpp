// The package's settings stores, files any process of the user can write: the
// first byte picks the local or the roaming store, the rest is its file. A
// store that reads must take a new value, give it back, and lose it again.
#include "Platform/winrt/ApplicationDataContainer.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Platform;
    Fuzz::FuzzStateRoot();
    Fuzz::FuzzInput input(data, size);
    const std::uint8_t pick = input.Byte();
    const std::string_view file = input.Rest();
    ApplicationDataContainer store =
        pick % 2 == 0 ? ApplicationData::LocalSettings() : ApplicationData::RoamingSettings();
    const auto path = store.StorePath();
    std::filesystem::create_directories(path.parent_path());
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
        if (!out)
            std::abort();
    }
    std::size_t before = 0;
    try {
        before = store.Size();
    } catch (const std::runtime_error&) {
        return 0; // a damaged store is refused as the store promises
    }
    // A key the input may hold already, so replacing is reached as well as adding.
    const std::string key = "Fuzz";
    const ApplicationDataValue value = ApplicationDataCompositeValue{{"n", std::uint32_t(7)}, {"s", std::string("x")}};
    const bool had = store.HasKey(key);
    store.Insert(key, value);
    if (store.Size() != before + (had ? 0 : 1) || store.Lookup(key) != value)
        std::abort();
    if (!store.Remove(key) || store.HasKey(key) || store.Size() != before - (had ? 1 : 0))
        std::abort();
    return 0;
}
