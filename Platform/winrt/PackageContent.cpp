#include "Platform/winrt/PackageContent.h"

#include "Platform/core/Text.h"

#include <cstdlib>

namespace Platform::WinRT {

std::filesystem::path PackageContentFolder()
{
    if (const char* folder = std::getenv("NORVIK_PACKAGE_CONTENT"); folder && *folder)
        return folder;
    return std::filesystem::path(NORVIK_BUILD_DIR) / "appx";
}

namespace {

// `folder / part`, or the entry of `folder` that matches `part` but for letter
// case (the first by name when several do): package names keep the case
// their author gave them, and the package's addresses ignore it.
std::filesystem::path Entry(const std::filesystem::path& folder, std::string_view part)
{
    std::filesystem::path exact = folder / std::string(part);
    std::error_code error;
    if (std::filesystem::exists(exact, error))
        return exact;
    std::optional<std::string> match;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::string name = entry->path().filename().string();
        if (EqualsIgnoreCase(name, part) && (!match || name < *match))
            match = std::move(name);
    }
    return match ? folder / *match : exact;
}

} // namespace

std::optional<std::filesystem::path> PackageContentPath(std::string_view appxUri)
{
    constexpr std::string_view scheme = "ms-appx:///";
    if (appxUri.size() <= scheme.size() || !EqualsIgnoreCase(appxUri.substr(0, scheme.size()), scheme))
        return std::nullopt;
    std::filesystem::path path = PackageContentFolder();
    std::string_view rest = appxUri.substr(scheme.size());
    while (true) {
        auto slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string_view::npos ||
            part.find('\0') != std::string_view::npos)
            return std::nullopt;
        path = Entry(path, part);
        if (slash == std::string_view::npos)
            return path;
        rest.remove_prefix(slash + 1);
    }
}

} // namespace Platform::WinRT
