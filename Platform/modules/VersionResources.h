// Version resources of the simulated machine's executables and libraries
// (GetFileVersionInfo and VerQueryValue): a file's translations and its
// string values (FileDescription, CompanyName, LegalCopyright, ...) kept per
// Windows path, which is compared without regard to case. A file without a
// version resource has none, as the platform answers for it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform {

struct FileVersionInfo {
    // (language, code page) pairs; the strings below belong to each.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> Translations{{0x0409, 0x04B0}};
    std::map<std::string, std::string> Strings;
    // Strings of one translation's own block, which take the place of `Strings`
    // for that translation (a file described in several languages).
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::map<std::string, std::string>> TranslationStrings;
};

// Gives the file at `windowsPath` this version resource (replacing one it had).
void SetFileVersionInfo(std::string_view windowsPath, FileVersionInfo info);
// The file's version resource, or none.
[[nodiscard]] std::optional<FileVersionInfo> GetFileVersionInfo(std::string_view windowsPath);
// One string of the first translation ("CompanyName"), or none.
[[nodiscard]] std::optional<std::string> QueryVersionString(const FileVersionInfo& info, std::string_view name);
// "\StringFileInfo\<language><code page>\<name>": one string of a listed
// translation, or none (also for a translation the file does not list).
[[nodiscard]] std::optional<std::string> QueryVersionString(const FileVersionInfo& info, std::uint16_t language,
                                                            std::uint16_t codePage, std::string_view name);

// Forgets every version resource (test fixtures; also done by the process reset).
void ResetVersionResourcesForTest();

} // namespace Platform
