// The gm colour files "gm_<n>.ini", written outside the system: the first
// byte picks the vendor key set, the rest is the file, laid in the program
// folder (set under the fuzzing state root) and loaded whole (names, gamut
// records, ramps, profiles), then its native primaries read, which binds a
// file claimed by number to the display.
#include "Vistrel/display/colorspace/ColorSpaceDataIni.h"
#include "Vistrel/display/colorspace/ColorSpaceTables.h"
#include "Platform/files/IniFile.h"
#include "Platform/modules/ModuleLoader.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzInputFile.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <cstdlib>

namespace {

constexpr const char* kFolder = "C:\\Program Files\\Norvik Vistrel";
constexpr const char* kPnpId = "ABC1234";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::FuzzStateRoot();
    Platform::SetExecutablePath(std::string(kFolder) + "\\Vistrel.exe");
    Fuzz::FuzzInput input(data, size);
    const auto tag = static_cast<GamutVendorTag>(input.Byte() % 4);
    const std::string path = Fuzz::WriteInputFile(std::string(kFolder) + "\\gm_1.ini", input.Rest());
    // Every input starts from all six names unclaimed, as a new run does.
    while (ClaimFirstGmIniName()) {
    }
    BuildGmIniNameList();
    CColorSpaceDataIni source({1, kPnpId});
    source.LoadFile(path, tag);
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
    if (!source.GetNativeGamut(gamut)) {
        std::abort(); // the file lies in the program folder
    }
    // Claimed by number or by its PNP id, the file now names the display.
    if (Platform::GetPrivateProfileString("Display", "PNPID", "", path) != kPnpId) {
        std::abort();
    }
    return 0;
}
