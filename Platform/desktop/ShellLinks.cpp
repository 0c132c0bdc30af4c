#include "Platform/desktop/ShellLinks.h"

#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"

namespace Platform {

namespace {

// Line breaks would start a field of their own.
std::string OneLine(std::string_view text)
{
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
    return WriteFileAtomic(*mapped, "target=" + OneLine(link.path) + "\ndescription=" + OneLine(link.description) + "\n");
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
    ShellLink link;
    std::size_t start = 0;
    while (start < text->size()) {
        const std::size_t end = text->find('\n', start);
        const std::string line = text->substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.starts_with("target=")) {
            link.path = line.substr(7);
        } else if (line.starts_with("description=")) {
            link.description = line.substr(12);
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return link;
}

bool DeleteFile(std::string_view windowsPath)
{
    const auto mapped = MapWindowsPath(windowsPath);
    std::error_code error;
    return mapped && std::filesystem::remove(*mapped, error);
}

} // namespace Platform
