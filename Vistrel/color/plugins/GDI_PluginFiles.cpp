// The display's two gamma files, named after the display in the data folder.
#include "Vistrel/color/gamma/GdiGammaFiles.h"
#include "Vistrel/color/plugins/GDI_Plugin.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/product/IStorage.h"

#include "Platform/files/ExclusiveFile.h"
#include "Platform/files/FileNameSanitizer.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"

namespace Lumira {

namespace {

// Gives nullopt when the file cannot be opened, which is how a display with no saved file ends as
// a false answer in the two readers below. The count they pass is the size of the format they
// decode, so a longer file is not asked for in whole.
std::optional<std::string> ReadUpTo(const std::string& path, std::size_t count)
{
    auto file = Platform::ExclusiveFile::Open(path, Platform::ExclusiveFile::Mode::ReadExisting);
    if (!file) {
        return std::nullopt;
    }
    return file->Read(count);
}

} // namespace

std::optional<std::string> GDI_Plugin::FilePath(const DisplayInfo& display, const char* fileName)
{
    std::string folder;
    // Without storage or its data folder there is no path, and each of the four read and write
    // methods then answers false.
    if (storage_ == nullptr || !storage_->GetDataFolder(FilesFolderKind, folder)) {
        return std::nullopt;
    }
    std::string uid;
    if (displays_ != nullptr) {
        // Reading and writing share this choice of uid source, so a saved file is found again only
        // while the uid text comes out the same.
        displays_->GetDisplayUid(display, uid);
    } else {
        uid = DisplayUidOf(display);
    }
    // The name carries the monitor's own serial text: it must stay one name in the folder.
    const std::string name = Platform::SanitizeFileName(uid + fileName);
    // The name is sanitised before the folder is joined on, so the folder's own separators are
    // left alone.
    const auto path = Platform::MapWindowsPath(Platform::JoinWindowsPath(folder, name));
    if (!path) {
        return std::nullopt;
    }
    return path->string();
}

bool GDI_Plugin::ReadSettingsFile(const DisplayInfo& display, GdiSettings& settings, GdiUserGains& gains)
{
    const auto path = FilePath(display, GdiSettingsFileName);
    const auto bytes = path ? ReadUpTo(*path, GdiSettingsFileBytes) : std::nullopt;
    if (!bytes) {
        return false;
    }
    const GdiSettingsFileParts parts = DecodeGdiSettingsFile(*bytes, settings, gains);
    // Either part is enough for true, so the caller cannot tell from the answer alone which of
    // settings and gains was decoded.
    return parts.record || parts.gains;
}

bool GDI_Plugin::WriteSettingsFile(const DisplayInfo& display, const GdiSettings& settings, const GdiUserGains& gains)
{
    const auto path = FilePath(display, GdiSettingsFileName);
    return path && Platform::WriteFileAtomic(*path, EncodeGdiSettingsFile(settings, gains));
}

bool GDI_Plugin::ReadRampFile(const DisplayInfo& display, GammaRampBlock& block)
{
    const auto path = FilePath(display, GammaRampFileName);
    const auto bytes = path ? ReadUpTo(*path, GammaRampFileBytes) : std::nullopt;
    return bytes && DecodeGammaRampFile(*bytes, block);
}

bool GDI_Plugin::WriteRampFile(const DisplayInfo& display, const GammaRampBlock& block)
{
    const auto path = FilePath(display, GammaRampFileName);
    return path && Platform::WriteFileAtomic(*path, EncodeGammaRampFile(block));
}

} // namespace Lumira
