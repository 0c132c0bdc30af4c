/*
 * Maps a picture address from the browser to a file on disk, checking the address's file first and
 * then the file that links lead to.
 */
#include "Platform/htmlhost/markup/PackagePictures.h"

#include "Platform/core/Text.h"
#include "Platform/winrt/PackageContent.h"

#include <algorithm>

namespace Platform {
namespace {

bool IsPicture(const std::filesystem::path& file)
{
    const std::string extension = ToLowerAscii(file.extension().string());
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg" || extension == ".gif" ||
           extension == ".svg";
}

// Compares whole path parts, not text: for the folder /a/pkg, /a/pkg-old/x.png differs at the
// second part and is refused, and so is the folder itself.
bool Inside(const std::filesystem::path& file, const std::filesystem::path& folder)
{
    auto [folderEnd, fileAt] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    return folderEnd == folder.end() && fileAt != file.end();
}

} // namespace

std::optional<std::filesystem::path> PackagePicturePath(const std::string& path)
{
    auto file = WinRT::PackageContentPath("ms-appx:///" + path);
    if (!file || !IsPicture(*file))
        return std::nullopt;
    std::error_code error;
    const auto real = std::filesystem::canonical(*file, error);
    // Checked again on the resolved file, since a link named a.png may lead to a file of another
    // kind.
    if (error || !IsPicture(real))
        return std::nullopt;
    const auto folder = std::filesystem::canonical(WinRT::PackageContentFolder(), error);
    if (error || !Inside(real, folder) || !std::filesystem::is_regular_file(real, error))
        return std::nullopt;
    return real;
}

} // namespace Platform
