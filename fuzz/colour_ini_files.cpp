// The gm colour files "gm_<n>.ini", written outside the system: the first
// byte picks the vendor key set, the rest is the file, laid in the program
// folder and loaded whole (names, gamut records, ramps, profiles, native
// primaries). Inputs are kept small: every key of a ramp is one file read.
#include "Vistrel/display/colorspace/ColorSpaceDataIni.h"
#include "Vistrel/display/colorspace/ColorSpaceTables.h"
#include "Platform/files/WindowsPath.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

constexpr const char* kFolder = "C:\\Program Files\\Norvik Vistrel";
constexpr std::size_t kMaxInput = 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kMaxInput) {
        return 0;
    }
    Fuzz::FuzzStateRoot();
    Fuzz::FuzzInput input(data, size);
    const auto tag = static_cast<GamutVendorTag>(input.Byte() % 4);
    const auto folder = *Platform::MapWindowsPath(kFolder);
    std::filesystem::create_directories(folder);
    {
        const std::string_view content = input.Rest();
        std::ofstream out(folder / "gm_1.ini", std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    BuildGmIniNameList();
    CColorSpaceDataIni source({1, "ABC1234"});
    source.LoadFile(std::string(kFolder) + "\\gm_1.ini", tag);
    std::vector<std::string> gamuts, ramps;
    source.GetGamutNames(gamuts);
    source.GetGammaRampNames(ramps);
    if (source.GamutRecords().size() != gamuts.size()) {
        std::abort();
    }
    ColorSpaceRecords records;
    if (source.GetGammaRamps(records) && records.size() > ramps.size()) {
        std::abort();
    }
    NativeGamut gamut{};
    source.GetNativeGamut(gamut);
    return 0;
}
