/*
 * Stores shell links as small text files and reads them back, both through the mapping from
 * Windows paths to host paths. Saving and resolving share the set of keys, so a new field has to
 * be added to both.
 */
#include "Platform/desktop/ShellLinks.h"

#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"

namespace Platform {

namespace {

// Line breaks would start a field of their own.
std::string OneLine(std::string_view text)
{
    // Each break becomes one blank and is not restored on reading.
    std::string line(text);
    for (char& c : line) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return line;
}

} // namespace

bool SaveShellLink(std::string_view linkPath, const ShellLink& link)
{
    const auto mapped = MapWindowsPath(linkPath);
    if (!mapped || !CreateDirectoryChain(mapped->parent_path())) {
        return false;
    }
    std::string text = "target=" + OneLine(link.path) + "\ndescription=" + OneLine(link.description) + "\n";
    if (!link.targetItem.empty()) {
        text += "item=" + OneLine(link.targetItem) + "\n";
    }
    // The three codes are written together if one is set, so some of the values may be empty.
    if (!link.msiProduct.empty() || !link.msiFeature.empty() || !link.msiComponent.empty()) {
        text += "msiproduct=" + OneLine(link.msiProduct) + "\nmsifeature=" + OneLine(link.msiFeature) +
                "\nmsicomponent=" + OneLine(link.msiComponent) + "\n";
    }
    return WriteFileAtomic(*mapped, text);
}

std::optional<ShellLink> ResolveShellLink(std::string_view linkPath)
{
    const auto mapped = MapWindowsPath(linkPath);
    if (!mapped) {
        return std::nullopt;
    }
    const auto text = ReadWholeFile(*mapped);
    if (!text) {
        return std::nullopt;
    }
    // Unknown lines are skipped and a repeated key keeps its last value. An empty file gives an
    // empty link, not a failure.
    ShellLink link;
    std::size_t start = 0;
    while (start < text->size()) {
        const std::size_t end = text->find('\n', start);
        const std::string line = text->substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Each substr offset is the length of its key with the equals sign: "target=" is 7, so
        // "target=C:\a" gives "C:\a".
        if (line.starts_with("target=")) {
            link.path = line.substr(7);
        } else if (line.starts_with("description=")) {
            link.description = line.substr(12);
        } else if (line.starts_with("item=")) {
            link.targetItem = line.substr(5);
        } else if (line.starts_with("msiproduct=")) {
            link.msiProduct = line.substr(11);
        } else if (line.starts_with("msifeature=")) {
            link.msiFeature = line.substr(11);
        } else if (line.starts_with("msicomponent=")) {
            link.msiComponent = line.substr(13);
        }
        // A last line without a line break has been read by now.
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return link;
}

// False also when nothing was there to remove; the error code overload keeps file system errors
// from throwing.
bool DeleteFile(std::string_view windowsPath)
{
    const auto mapped = MapWindowsPath(windowsPath);
    std::error_code error;
    return mapped && std::filesystem::remove(*mapped, error);
}

} // namespace Platform
