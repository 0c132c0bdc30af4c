/*
 * Turns a Windows folder path into its entry list: the length is checked, the path mapped to a
 * host path, each entry read and given attribute bits, and the result sorted. A failure before the
 * loop gives nullopt instead of an empty list.
 */
#include "Platform/files/FolderListing.h"

#include "Platform/core/LastError.h"
#include "Platform/core/Text.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace Platform {

std::optional<std::vector<FolderEntry>> ListFolder(std::string_view windowsFolder)
{
    // The 2 stands for the "\*" that a find pattern adds: 257 characters make 259 and pass, 258
    // make 260 and are refused, as the NUL needs a place.
    if (windowsFolder.size() + 2 >= kMaxFindPattern) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return std::nullopt;
    }
    const auto mapped = MapWindowsPath(windowsFolder);
    if (!mapped) {
        return std::nullopt;
    }
    std::error_code error;
    if (!std::filesystem::is_directory(*mapped, error)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    std::vector<FolderEntry> entries;
    for (std::filesystem::directory_iterator it(*mapped, error), end; !error && it != end; it.increment(error)) {
        const auto status = it->symlink_status(error);
        if (error) {
            break;
        }
        DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
        if (std::filesystem::is_symlink(status)) {
            attributes = (std::filesystem::is_directory(it->status(error)) ? FILE_ATTRIBUTE_DIRECTORY : 0) |
                         FILE_ATTRIBUTE_REPARSE_POINT;
        } else if (std::filesystem::is_directory(status)) {
            attributes = FILE_ATTRIBUTE_DIRECTORY;
        } else if (::access(it->path().c_str(), W_OK) != 0) {
            attributes |= FILE_ATTRIBUTE_READONLY;
        }
        // A link whose target is missing can leave an error from status(); the link is still
        // listed.
        error.clear();
        entries.push_back({it->path().filename().string(), attributes});
    }
    // Sorted before "." and ".." go in, since a name such as "!a" would sort ahead of them.
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        return ToLowerAscii(a.name) < ToLowerAscii(b.name);
    });
    entries.insert(entries.begin(), {{".", FILE_ATTRIBUTE_DIRECTORY}, {"..", FILE_ATTRIBUTE_DIRECTORY}});
    return entries;
}

} // namespace Platform
