// The machine's WMI file, "wmi.json", which every process under the state root
// reads and a brightness set rewrites: refused or read whole, and a file that
// was read stays readable after a class's rows are stored into it.
#include "Platform/json/JsonParse.h"
#include "Platform/wmi/WmiRepository.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

bool Readable(const std::string& text)
{
    const auto json = Platform::ParseJsonOrDiscarded<nlohmann::json>(text);
    return !json.is_discarded() && Platform::ParseWmiFixture(json).has_value();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path file = Fuzz::FuzzStateRoot() / "wmi.json";
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }
    Platform::ClearWmiClassesForTest();
    const bool readable = Readable(text);
    Platform::WmiRow row{{"CurrentBrightness", Platform::WmiValue(std::int32_t{40})},
                         {"InstanceName", Platform::WmiValue(std::string("DISPLAY\\NVK\\1"))},
                         {"Level", Platform::WmiValue(std::vector<std::uint8_t>{0, 50, 100})}};
    static_cast<void>(Platform::StoreMachineWmiClassRows("root\\wmi", "WmiMonitorBrightness", {row}));
    std::ifstream in(file, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (readable && !Readable(after)) {
        std::abort();
    }
    return 0;
}
