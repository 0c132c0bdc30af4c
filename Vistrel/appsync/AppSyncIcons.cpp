/*
 * Writes application icons as PNG files through the GDI+ flat functions and works out the folder
 * they go to. Both savers look up the PNG encoder first and do nothing at all without it or
 * without a folder; after that each icon stands alone, and one that cannot be turned into a bitmap
 * is passed over. Bitmaps are disposed of right after their save. The folder is the only state
 * kept between calls, guarded by its own mutex.
 */
#include "Vistrel/appsync/AppSyncIcons.h"

#include "Vistrel/appsync/AppID.h"
#include "Vistrel/appsync/AppSyncConfig.h"
#include "Vistrel/core/product/IStorage.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/files/FileNameSanitizer.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/gdiplus/GdiplusEncoders.h"
#include "Platform/gdiplus/GdiplusImages.h"

#include <mutex>
#include <string_view>
#include <vector>

namespace Lumira {
namespace {

namespace Gdiplus = Platform::Gdiplus;

constexpr std::string_view IconFolderName = "appsync_icons";
constexpr std::u16string_view PngMimeType = u"image/png";

// An empty folder text means not worked out yet. The mutex covers both that check and the filling,
// so one caller at a time builds the folder.
struct IconFolderCache {
    std::mutex mutex;
    std::u16string folder;
};

IconFolderCache& Cache()
{
    static IconFolderCache cache;
    // Registered once, through the initialiser of the static. The reset only empties the text, so
    // the next call asks the storage again.
    static const bool registered = (Platform::RegisterProcessReset([] {
                                        std::lock_guard lock(cache.mutex);
                                        cache.folder.clear();
                                    }),
                                    true);
    (void)registered;
    return cache;
}

// "<folder>\<name>.png"; the name is outside text (a page's drop, a packaged
// id from a file) and must stay one file in the folder.
std::u16string PngPath(const std::u16string& folder, std::u16string_view name)
{
    // The extension is joined after the sanitiser has run, so the sanitiser never sees it.
    return Platform::Utf8ToUtf16(Platform::JoinWindowsPath(
        Platform::Utf16ToUtf8(folder), Platform::SanitizeFileName(Platform::Utf16ToUtf8(name)) + ".png"));
}

// Saves and disposes of the bitmap; a missing one (no icon, no source file) writes nothing.
void SaveAndDispose(Gdiplus::GpBitmap* bitmap, const std::u16string& file, const GUID& encoder)
{
    if (bitmap == nullptr) {
        return;
    }
    (void)Gdiplus::GdipSaveImageToFile(bitmap, file.c_str(), &encoder, nullptr);
    // Reached whether or not the save worked, so a failed write does not keep the bitmap.
    Gdiplus::GdipDisposeImage(bitmap);
}

} // namespace

std::u16string GetIconFolder(IStorage& storage)
{
    IconFolderCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    if (cache.folder.empty()) {
        std::string base;
        // Not kept when the data folder cannot be had, so a later call tries again.
        if (!storage.GetDataFolder(IStorage::CommonDataFolder, base) || base.empty()) {
            return {};
        }
        const std::string folder = Platform::JoinWindowsPath(base, IconFolderName);
        if (const auto mapped = Platform::MapWindowsPath(folder)) {
            // A folder that cannot be made only leaves the icons unsaved.
            (void)Platform::CreateDirectoryChain(*mapped);
        }
        cache.folder = Platform::Utf8ToUtf16(folder);
    }
    return cache.folder;
}

std::int32_t FindPngEncoder(GUID& encoder)
{
    UINT count = 0;
    UINT size = 0;
    // The size is in bytes and must cover at least `count` records; the product is taken in 64
    // bits so that it cannot wrap.
    if (Gdiplus::GdipGetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0 ||
        size < std::uint64_t{count} * sizeof(Gdiplus::ImageCodecInfo)) {
        return -1;
    }
    // GDI+ fills one block of `size` bytes, with the texts the records point to placed behind the
    // records. Rounding up to whole records keeps the block large enough and aligned: if a record
    // took 100 bytes, a size of 250 would give (250 + 99) / 100 = 3 records.
    std::vector<Gdiplus::ImageCodecInfo> infos((size + sizeof(Gdiplus::ImageCodecInfo) - 1) /
                                               sizeof(Gdiplus::ImageCodecInfo));
    if (Gdiplus::GdipGetImageEncoders(count, size, infos.data()) != Gdiplus::Ok) {
        return -1;
    }
    for (UINT at = 0; at < count; ++at) {
        if (infos[at].MimeType != nullptr && std::u16string_view(infos[at].MimeType) == PngMimeType) {
            // The class id is copied out, because the records and their texts go away with the
            // vector.
            encoder = infos[at].Clsid;
            return static_cast<std::int32_t>(at);
        }
    }
    return -1;
}

void SaveIconsTo(const std::u16string& folder, const std::map<std::u16string, HICON>& icons)
{
    GUID encoder{};
    if (folder.empty() || FindPngEncoder(encoder) < 0) {
        return;
    }
    for (const auto& [name, icon] : icons) {
        if (icon == nullptr) {
            continue;
        }
        Gdiplus::GpBitmap* bitmap = nullptr;
        if (Gdiplus::GdipCreateBitmapFromHICON(icon, &bitmap) != Gdiplus::Ok) {
            continue;
        }
        SaveAndDispose(bitmap, PngPath(folder, name), encoder);
    }
}

void ExportIconsTo(const std::u16string& folder, const AppSync::_SETTING* records, std::int32_t count,
                   AppSyncConfig& config)
{
    GUID encoder{};
    if (folder.empty() || records == nullptr || count <= 0 || FindPngEncoder(encoder) < 0) {
        return;
    }
    for (std::int32_t at = 0; at < count; ++at) {
        const AppSync::_SETTING& record = records[at];
        const std::u16string path(AppSync::FieldText(record.path));
        Gdiplus::GpBitmap* bitmap = nullptr;
        // A packaged application has its picture in the folder already, under its packaged id;
        // when that file cannot be loaded, only this record is left out.
        if (AppID::IsPackagedAppId(path)) {
            if (Gdiplus::GdipCreateBitmapFromFile(PngPath(folder, path).c_str(), &bitmap) != Gdiplus::Ok) {
                continue;
            }
        } else {
            // The configuration may release a replaced icon: its pixels are taken under its lock.
            bool made = false;
            // The answer of WithIcon is not needed: `made` stays false both when the id has no
            // icon and when the conversion fails.
            static_cast<void>(config.WithIcon(record.id, [&](HICON icon) {
                made = Gdiplus::GdipCreateBitmapFromHICON(icon, &bitmap) == Gdiplus::Ok;
            }));
            if (!made) {
                continue;
            }
        }
        SaveAndDispose(bitmap, PngPath(folder, Platform::Utf8ToUtf16(std::to_string(record.id))), encoder);
    }
}

} // namespace Lumira
