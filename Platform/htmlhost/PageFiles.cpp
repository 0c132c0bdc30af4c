/*
 * Maps request names to files on disk and file extensions to content types. Page folder names and
 * route remainders pass the same check on plain names before a path is built or a resolver runs.
 * Either lookup ends with a test for a regular file, so directories and missing files give none.
 */
#include "Platform/htmlhost/PageFiles.h"

#include "Platform/core/Text.h"

namespace Platform {

namespace {

bool PlainRelativePath(const std::string& relative)
{
    if (relative.empty() || relative.front() == '/' || relative.find('\\') != std::string::npos ||
        relative.find('\0') != std::string::npos) {
        return false;
    }
    // Compares whole parts: "a/../b.js" is refused, while "a..b.js" passes.
    for (const auto& part : std::filesystem::path(relative)) {
        if (part == ".." || part == ".") {
            return false;
        }
    }
    return true;
}

} // namespace

std::string PageContentType(const std::filesystem::path& file)
{
    // Lower-cased first, so "LOGO.PNG" is served as image/png too.
    const std::string extension = ToLowerAscii(file.extension().string());
    if (extension == ".html" || extension == ".htm") {
        return "text/html; charset=utf-8";
    }
    if (extension == ".js") {
        return "text/javascript; charset=utf-8";
    }
    if (extension == ".css") {
        return "text/css; charset=utf-8";
    }
    if (extension == ".png") {
        return "image/png";
    }
    if (extension == ".svg") {
        return "image/svg+xml";
    }
    if (extension == ".jpg" || extension == ".jpeg") {
        return "image/jpeg";
    }
    if (extension == ".gif") {
        return "image/gif";
    }
    return "application/octet-stream";
}

std::optional<std::filesystem::path> PageFile(const std::filesystem::path& folder, const std::string& relative)
{
    // No folder: a relative name would otherwise be read from the working directory.
    if (folder.empty() || !PlainRelativePath(relative)) {
        return std::nullopt;
    }
    std::filesystem::path full = folder / relative;
    std::error_code error;
    if (!std::filesystem::is_regular_file(full, error)) {
        return std::nullopt;
    }
    return full;
}

// The first route whose prefix fits decides alone, so the order of the routes matters where
// prefixes overlap. `routed` is only ever set to true here; the caller must start it as false.
std::optional<std::filesystem::path> RouteFile(
    const std::vector<std::pair<std::string, HtmlHost::FileResolver>>& routes, const std::string& name, bool& routed)
{
    for (const auto& [prefix, resolver] : routes) {
        if (!name.starts_with(prefix)) {
            continue;
        }
        // Set before the name is checked, so a refused name still counts as the route's own.
        routed = true;
        // A name equal to the prefix leaves an empty rest, which is refused.
        const std::string rest = name.substr(prefix.size());
        if (!PlainRelativePath(rest)) {
            return std::nullopt;
        }
        auto file = resolver(rest);
        std::error_code error;
        if (!file || !std::filesystem::is_regular_file(*file, error)) {
            return std::nullopt;
        }
        return file;
    }
    return std::nullopt;
}

} // namespace Platform
