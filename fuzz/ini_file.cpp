// Ini files under the state root, which other programs write: every read of
// every section and key, then a write that must read back.
#include "Platform/files/IniFile.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzInputFile.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <cstdlib>
#include <string>

namespace {

constexpr const char* kIniPath = "C:\\fuzz\\settings.ini";
constexpr std::size_t kMaxReads = 16;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::FuzzStateRoot();
    Fuzz::FuzzInput input(data, size);
    const std::size_t bufferSize = 1 + input.Byte() * 4;
    (void)Fuzz::WriteInputFile(kIniPath, input.Rest());

    // Each read reads the whole file: a bounded number of them keeps a large input fast.
    (void)Platform::GetPrivateProfileSectionNames(kIniPath, bufferSize);
    const auto sections = Platform::GetPrivateProfileSectionNames(kIniPath);
    for (std::size_t s = 0; s < sections.size() && s < kMaxReads; ++s) {
        const auto& section = sections[s];
        (void)Platform::GetPrivateProfileSection(section, kIniPath, bufferSize);
        const auto lines = Platform::GetPrivateProfileSection(section, kIniPath);
        for (std::size_t l = 0; l < lines.size() && l < kMaxReads; ++l) {
            const std::string key = lines[l].substr(0, lines[l].find('='));
            (void)Platform::GetPrivateProfileString(section, key, "default", kIniPath, bufferSize);
            (void)Platform::GetPrivateProfileStringW(section, key, "default", kIniPath, bufferSize);
            (void)Platform::GetPrivateProfileInt(section, key, -1, kIniPath);
        }
    }
    if (Platform::WritePrivateProfileString("Fuzz", "Key", "Value", kIniPath) &&
        Platform::GetPrivateProfileString("Fuzz", "Key", "", kIniPath) != "Value")
        std::abort();
    return 0;
}
