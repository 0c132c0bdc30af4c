// Vistrel's own registry values under "Software\Lumira\Norvik Vistrel": the
// switches of the user's hive, the build information and the product's
// configuration of the machine hive and the language choice. No reader
// reports an error: a missing key or value, or one longer than its buffer,
// gives the default.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Lumira {

inline constexpr std::string_view AppKeyPath = "Software\\Lumira\\Norvik Vistrel";

// The record the readers and the link builders fill; one per process.
struct AppInfo {
    std::string installFolder; // at most 259 characters
    std::string upgradeUrl;
    std::string supportUrl;
    std::string buildInfo;
    std::string version;

    // Makes sure the application key exists in the user's hive on first call.
    static AppInfo* Get();
    static void ReleaseForShutdown();
};

std::uint32_t GetMessagingEnabled();
std::uint32_t GetRunAtStartup();
std::uint32_t GetDisableColorSpaceByHDR();
// "NoSnapWindowTitles" of the machine hive, a REG_MULTI_SZ of whole window
// titles (the maker's other tools) that desktop partitioning never snaps;
// empty when the value is missing or of another type.
std::vector<std::string> GetNoSnapWindowTitles();
const std::string& GetBuildInfo(AppInfo& info);
const std::string& GetVersionString(AppInfo& info);

// "LangIdOverride" when it is at most 19 characters of letters and "_" (it
// names a library to load); otherwise the user's language's override code.
std::string GetLangIdOverride();
// Whether a usable "LangIdOverride" is stored.
bool HasLangIdOverride();
std::string GetDefaultLanguageCode();
std::string GetProductLanguageCode();
std::string GetUILanguageCode();

} // namespace Lumira
