// Where the host finds a page file: below its page folder or through a file
// route's resolver, by plain names only (no "..", no absolute path, no
// back-slash, no NUL), and the type it is served as.
#pragma once

#include "Platform/htmlhost/HtmlHost.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Platform {

// By the file's extension; "application/octet-stream" for any other.
std::string PageContentType(const std::filesystem::path& file);

// A regular file below `folder` (none for an empty folder).
std::optional<std::filesystem::path> PageFile(const std::filesystem::path& folder, const std::string& relative);

// The file a route's resolver maps `name` to; `routed` tells whether a
// route's prefix starts `name` at all.
std::optional<std::filesystem::path> RouteFile(
    const std::vector<std::pair<std::string, HtmlHost::FileResolver>>& routes, const std::string& name, bool& routed);

} // namespace Platform
