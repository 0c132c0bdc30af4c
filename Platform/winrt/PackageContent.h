// The package's own files (markup, string resources) named by "ms-appx:///"
// addresses. They live in the build tree's "appx" folder, or in the folder
// that NORVIK_PACKAGE_CONTENT names.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace Platform::WinRT {

std::filesystem::path PackageContentFolder();

// The file of "ms-appx:///A/B.xaml", the scheme and the names in any letter
// case (an exact name wins); none for any other address or one with an
// empty, "." or ".." component.
std::optional<std::filesystem::path> PackageContentPath(std::string_view appxUri);

} // namespace Platform::WinRT
