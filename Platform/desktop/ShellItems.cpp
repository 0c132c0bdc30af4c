/*
 * Turns names into shell items and back, using a mutex-guarded set of registered application ids
 * and, for other names, the file system. Ids must be registered before they are parsed.
 */
#include "Platform/desktop/ShellItems.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"

#include <mutex>
#include <set>

namespace Platform {

namespace {

struct AppsFolder {
    std::mutex mutex;
    std::set<std::string> ids; // exact: ids keep their case
};

AppsFolder& TheAppsFolder()
{
    static AppsFolder folder;
    // The callback enters this function again, so it may only run once the static initialisation
    // here is complete.
    static const bool registered = (RegisterProcessReset([] { ResetShellItemsForTest(); }), true);
    (void)registered;
    return folder;
}

} // namespace

std::optional<ItemIdList> ParseShellName(std::string_view name)
{
    if (name.empty()) {
        return std::nullopt;
    }
    {
        // Ids are tried first, so a registered id is accepted without touching the file system.
        // The lock is released before the file check.
        auto& folder = TheAppsFolder();
        std::lock_guard lock(folder.mutex);
        if (folder.ids.contains(std::string(name))) {
            return ItemIdList{std::string(name)};
        }
    }
    if (GetFileAttributes(name) == INVALID_FILE_ATTRIBUTES) {
        return std::nullopt;
    }
    return ItemIdList{std::string(name)};
}

std::optional<std::string> GetShellParsingName(const ItemIdList& item)
{
    if (item.parsingName.empty()) {
        return std::nullopt;
    }
    return item.parsingName;
}

void RegisterShellApplication(std::string_view appUserModelId)
{
    auto& folder = TheAppsFolder();
    std::lock_guard lock(folder.mutex);
    // Registering an id twice changes nothing, as the set keeps one.
    folder.ids.emplace(appUserModelId);
}

void ResetShellItemsForTest()
{
    auto& folder = TheAppsFolder();
    std::lock_guard lock(folder.mutex);
    folder.ids.clear();
}

} // namespace Platform
