// A folder's entries as FindFirstFileA/FindNextFileA list them for the
// pattern "<folder>\*": "." and ".." first, then every entry in name order
// (ignoring case, as NTFS lists them).
#pragma once

#include "Platform/core/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

inline constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400u;
// The longest pattern the narrow find calls take, its NUL included.
inline constexpr std::size_t kMaxFindPattern = 260;

struct FolderEntry {
    std::string name;
    // Exactly FILE_ATTRIBUTE_DIRECTORY for a folder; a link carries
    // FILE_ATTRIBUTE_REPARSE_POINT besides, so a walk that descends only into
    // plain folders never follows one round in a loop.
    DWORD attributes = 0;
};

// nullopt, with the last error set, when the folder is missing, refused by
// the path mapping, not a folder, or its pattern does not fit kMaxFindPattern.
[[nodiscard]] std::optional<std::vector<FolderEntry>> ListFolder(std::string_view windowsFolder);

} // namespace Platform
