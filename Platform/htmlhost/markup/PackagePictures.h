// The pictures a markup page shows ("Image" Source "ms-appx:///Assets/A.png"),
// served to the browser at "ms-appx/<path>": only a picture (.png, .jpg,
// .jpeg, .gif, .svg) of the package, letter case ignored as the package's
// addresses ignore it, and only when the file it maps to, links followed,
// lies inside the package folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// The host's route prefix of the package's pictures.
inline constexpr std::string_view PackagePictureRoute = "ms-appx/";

// The file of the path after the route's prefix; none when it is no picture
// of the package.
std::optional<std::filesystem::path> PackagePicturePath(const std::string& path);

} // namespace Platform
