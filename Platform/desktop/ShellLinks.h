// Shell links: a ".lnk" file at a drive path that names its target and
// description (a small text stand-in, one "key=value" per line).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

struct ShellLink {
    std::string path;        // the target's Windows path
    std::string description;
    // A link to a shell item without a file path: the item's parsing name.
    std::string targetItem;
    // An installer's advertised shortcut: its product, feature and component codes.
    std::string msiProduct;
    std::string msiFeature;
    std::string msiComponent;
};

// False when the link's path does not map under the state root or cannot be written.
[[nodiscard]] bool SaveShellLink(std::string_view linkPath, const ShellLink& link);
[[nodiscard]] std::optional<ShellLink> ResolveShellLink(std::string_view linkPath);
[[nodiscard]] bool DeleteFile(std::string_view windowsPath);

} // namespace Platform
