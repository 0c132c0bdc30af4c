/*
 * Keeps version resources in one process-wide table keyed by lower-cased path, with a mutex held
 * around each access. Callers fetch a file's record first and then query strings from that copy,
 * so the queries need no lock.
 */
#include "Platform/modules/VersionResources.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"

#include <algorithm>
#include <mutex>

namespace Platform {

namespace {

struct Table {
    std::mutex mutex;
    std::map<std::string, FileVersionInfo> byPath; // lower-cased path
};

// Built on first use, so static initialisers elsewhere can reach the table whatever order they run
// in.
Table& TheTable()
{
    static Table table;
    return table;
}

// The comma expression yields true after the call, which lets a namespace-scope constant register
// the reset during static initialisation.
const bool g_reset = (RegisterProcessReset([] { ResetVersionResourcesForTest(); }), true);

} // namespace

void SetFileVersionInfo(std::string_view windowsPath, FileVersionInfo info)
{
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    table.byPath[ToLowerAscii(windowsPath)] = std::move(info);
}

std::optional<FileVersionInfo> GetFileVersionInfo(std::string_view windowsPath)
{
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    const auto found = table.byPath.find(ToLowerAscii(windowsPath));
    if (found == table.byPath.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<std::string> QueryVersionString(const FileVersionInfo& info, std::string_view name)
{
    // Without a translation no string can be reached, even when Strings has entries.
    if (info.Translations.empty()) {
        return std::nullopt;
    }
    const auto found = info.Strings.find(std::string(name));
    if (found == info.Strings.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<std::string> QueryVersionString(const FileVersionInfo& info, std::uint16_t language,
                                              std::uint16_t codePage, std::string_view name)
{
    const std::pair translation{language, codePage};
    if (std::find(info.Translations.begin(), info.Translations.end(), translation) == info.Translations.end()) {
        return std::nullopt;
    }
    const auto block = info.TranslationStrings.find(translation);
    // A translation's own block replaces Strings entirely: a name missing from the block gives
    // none and does not fall back to Strings.
    const auto& strings = block != info.TranslationStrings.end() ? block->second : info.Strings;
    const auto found = strings.find(std::string(name));
    if (found == strings.end()) {
        return std::nullopt;
    }
    return found->second;
}

void ResetVersionResourcesForTest()
{
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    table.byPath.clear();
}

} // namespace Platform
