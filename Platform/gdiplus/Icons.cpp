/*
 * Keeps a process-wide table from icon handles to finished pixels and offers the Win32-style calls
 * that load, create, draw and destroy icons. A file goes through ReadIconFile, which maps the
 * path, decodes the image and scales it, and the result enters the table through AddLocked;
 * LoadImageW can also turn a picture file into a GDI bitmap, which stays out of this table. One
 * mutex guards the table. Files are read and scaled before it is taken, and drawing works on
 * pixels whose ownership it shares, so neither holds up other users of icons.
 */
#include "Platform/gdiplus/Icons.h"

#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/WindowIcons.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/gdiplus/BmpFile.h"
#include "Platform/gdiplus/IcoFile.h"
#include "Platform/gdiplus/detail/BmpFiles.h"
#include "Platform/gdiplus/detail/CairoCanvas.h"
#include "Platform/gdiplus/detail/GdiObjectTable.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace Platform {

using namespace GdiDetail;

namespace {

inline constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
inline constexpr DWORD ERROR_INVALID_CURSOR_HANDLE = 1402;

// Icon files are small; a larger one is refused unread.
constexpr std::uintmax_t MaxIconFileBytes = 4u << 20;
constexpr int MaxIconSide = 256;
// Bounds the buffer that DrawIconEx has Scaled allocate: at the limit 4096 x 4096 x 4 bytes, or 64
// MiB.
constexpr int MaxDrawSide = 4096;

// The pixels never change once stored, and they are held by shared pointer so that a reader can
// keep them after the entry is gone. DestroyIcon keeps an entry marked `shared`.
struct Icon {
    std::shared_ptr<const GdiPixels> pixels;
    bool shared = false;
};

struct Icons {
    std::mutex mutex;
    // AddLocked steps this before use, so the first handle is 0x50000004. A process reset leaves
    // it alone, so handles from before the reset do not come to name new icons.
    std::uintptr_t next = 0x50000000;
    std::map<HICON, Icon> byHandle;
    // Keyed by the path text as given and the size: the same file at 16 and at 32 makes two icons.
    // The handles refer to entries in `byHandle`.
    std::map<std::pair<std::string, int>, HICON> sharedFiles; // the desktop's window icons
    HICON application = nullptr;
};

Icons& IconTable()
{
    // Never destroyed: holders of icons (the presets' configuration) may release them while the
    // process ends.
    static Icons& icons = *new Icons;
    // The static's initialiser registers the reset handler once, on first use. The handler clears
    // all three members together, because `sharedFiles` and `application` hold handles into
    // `byHandle` and would otherwise hand out ones that no longer resolve.
    static const bool registered = (RegisterProcessReset([] {
        std::lock_guard lock(icons.mutex);
        icons.byHandle.clear();
        icons.sharedFiles.clear();
        icons.application = nullptr;
    }), true);
    (void)registered;
    return icons;
}

// The caller must hold `icons.mutex`; it is not recursive, so this function does not take it
// itself. The counter and the map change under that one lock.
HICON AddLocked(Icons& icons, GdiPixels pixels, bool shared)
{
    icons.next += 4;
    const auto icon = reinterpret_cast<HICON>(icons.next);
    icons.byHandle[icon] = Icon{std::make_shared<const GdiPixels>(std::move(pixels)), shared};
    return icon;
}

// Stretches to exactly the size asked, without keeping the proportions. The source must not be
// empty, since its sides are divisors below.
GdiPixels Scaled(const GdiPixels& source, int width, int height)
{
    if (source.width == width && source.height == height) {
        return source;
    }
    GdiPixels target;
    target.width = width;
    target.height = height;
    target.argb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    GdiPixels copy = source; // Cairo wants writable data even to read it
    // The surface borrows the memory of `copy` rather than copying it, so `copy` has to outlive
    // `image`. Four bytes a pixel with no padding is the layout of `argb`.
    cairo_surface_t* image = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(copy.argb.data()),
                                                                 CAIRO_FORMAT_ARGB32, copy.width, copy.height,
                                                                 copy.width * 4);
    {
        // The inner scope ends the canvas before its source surface is destroyed and before
        // `target` is returned.
        CairoCanvas canvas(target);
        cairo_scale(canvas.Context(), static_cast<double>(width) / source.width,
                    static_cast<double>(height) / source.height);
        cairo_set_source_surface(canvas.Context(), image, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(canvas.Context()), CAIRO_FILTER_GOOD);
        // Edges sample the image's own border, not the clear beyond it.
        cairo_pattern_set_extend(cairo_get_source(canvas.Context()), CAIRO_EXTEND_PAD);
        // The scale is already in force, so this rectangle is in source units: going from 48 to 32
        // the factor is 2/3, and 48 units cover the 32 target pixels. A padded pattern has no end
        // of its own; the clip gives the paint one.
        cairo_rectangle(canvas.Context(), 0, 0, source.width, source.height);
        cairo_clip(canvas.Context());
        cairo_paint(canvas.Context());
    }
    cairo_surface_destroy(image);
    return target;
}

// The application picture: a window with a blue caption on a grey frame.
GdiPixels ApplicationPicture()
{
    // The coordinates below are written for a 32-pixel square. The caption covers rows 5 to 9 and
    // the white body rows 11 to 26, so row 10 stays frame grey and parts them.
    GdiPixels pixels;
    pixels.width = DefaultIconSize;
    pixels.height = DefaultIconSize;
    pixels.argb.assign(static_cast<std::size_t>(DefaultIconSize) * DefaultIconSize, 0);
    CairoCanvas canvas(pixels);
    cairo_t* cr = canvas.Context();
    cairo_rectangle(cr, 2, 4, 28, 24);
    cairo_set_source_rgb(cr, 0.35, 0.35, 0.4);
    cairo_fill(cr);
    cairo_rectangle(cr, 3, 5, 26, 5);
    cairo_set_source_rgb(cr, 0.1, 0.35, 0.8);
    cairo_fill(cr);
    cairo_rectangle(cr, 3, 11, 26, 16);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    return pixels;
}

// On success the picture is `size` x `size`; on failure `*error` is set for the caller to pass on.
// It does not touch the icon table, so it runs without the lock.
std::optional<GdiPixels> ReadIconFile(std::string_view windowsPath, int size, DWORD* error)
{
    const auto path = MapWindowsPath(windowsPath);
    std::error_code failure;
    if (!path || !std::filesystem::is_regular_file(*path, failure)) {
        *error = ERROR_FILE_NOT_FOUND;
        return std::nullopt;
    }
    // The size is asked for first, so that an oversized file is never loaded into memory.
    const auto length = std::filesystem::file_size(*path, failure);
    const auto content = !failure && length <= MaxIconFileBytes ? ReadWholeFile(*path) : std::nullopt;
    // A failed size query counts as a missing file; a file over the limit or one that could not be
    // read counts as bad data.
    if (!content) {
        *error = failure ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_DATA;
        return std::nullopt;
    }
    const auto pixels = DecodeIcoImage(
        std::span(reinterpret_cast<const std::uint8_t*>(content->data()), content->size()), size);
    if (!pixels) {
        *error = ERROR_INVALID_DATA;
        return std::nullopt;
    }
    // The decoder returns an entry at its own size, so a 32-pixel image found for a request of 24
    // is shrunk by 0.75 here.
    return Scaled(*pixels, size, size);
}

// Looks in the table, loads without the lock, then looks again. A failed load is not remembered,
// so the next request for the same file tries again.
HICON SharedIconFile(std::string_view windowsPath, int size)
{
    Icons& icons = IconTable();
    const auto key = std::make_pair(std::string(windowsPath), size);
    {
        std::lock_guard lock(icons.mutex);
        if (const auto found = icons.sharedFiles.find(key); found != icons.sharedFiles.end()) {
            return found->second;
        }
    }
    DWORD error = 0;
    auto pixels = ReadIconFile(windowsPath, size, &error);
    if (!pixels) {
        return nullptr;
    }
    std::lock_guard lock(icons.mutex);
    // Another thread may have loaded the same key meanwhile. Its handle then stands and the pixels
    // read here are dropped, so a key has a single handle.
    auto [found, added] = icons.sharedFiles.try_emplace(key, nullptr);
    if (added) {
        found->second = AddLocked(icons, std::move(*pixels), true);
    }
    return found->second;
}

// The initialiser runs for its side effect, which is to give the window code SharedIconFile as its
// loader; the value itself carries nothing.
const bool loaderInstalled = (SetWindowIconLoader(&SharedIconFile), true);

} // namespace

// Each successful call makes a new unshared icon, unlike SharedIconFile, so the caller has to
// release it with DestroyIcon.
HICON LoadIconFile(std::string_view windowsPath, int size)
{
    (void)loaderInstalled;
    if (size <= 0 || size > MaxIconSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DWORD error = 0;
    auto pixels = ReadIconFile(windowsPath, size, &error);
    if (!pixels) {
        SetLastError(error);
        return nullptr;
    }
    return CreateIconFromPixels(std::move(*pixels));
}

namespace {

HANDLE LoadBitmapFile(const char16_t* name, int width, int height)
{
    const auto path = MapWindowsPath(Utf16ToUtf8(name));
    // Starting at Missing makes a path that could not be mapped, and so was never read, report
    // ERROR_FILE_NOT_FOUND.
    BmpRead outcome = BmpRead::Missing;
    auto pixels = path ? ReadBmpFile(*path, &outcome) : std::nullopt;
    if (!pixels) {
        SetLastError(outcome == BmpRead::Missing ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_DATA);
        return nullptr;
    }
    // Each side falls back on its own: a 100 x 50 picture asked for as 200 x 0 comes out 200 x 50.
    const int w = width == 0 ? pixels->width : width;
    const int h = height == 0 ? pixels->height : height;
    const HBITMAP bitmap = CreateBitmapFromPixels(Scaled(*pixels, w, h));
    if (!bitmap) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    return bitmap;
}

} // namespace

HANDLE LoadImageW(HINSTANCE, const char16_t* name, UINT type, int width, int height, UINT flags)
{
    // A `name` up to 0xFFFF is a resource id, not a pointer, and must not be read as text. A
    // bitmap request that fails this test falls to the next one, which refuses it for its type.
    if (name && type == IMAGE_BITMAP && (flags & LR_LOADFROMFILE) && reinterpret_cast<std::uintptr_t>(name) > 0xFFFF &&
        width >= 0 && height >= 0 && width <= MaxBmpSide && height <= MaxBmpSide) {
        return LoadBitmapFile(name, width, height);
    }
    if (!name || type != IMAGE_ICON || !(flags & LR_LOADFROMFILE) || width < 0 || height < 0 || width > MaxIconSide ||
        height > MaxIconSide || reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const int w = width == 0 ? DefaultIconSize : width;
    const int h = height == 0 ? DefaultIconSize : height;
    DWORD error = 0;
    // The file is read as a square of the longer side, so that the last step does not enlarge: 16
    // x 48 is read at 48 x 48 and then narrowed.
    auto pixels = ReadIconFile(Utf16ToUtf8(name), std::max(w, h), &error);
    if (!pixels) {
        SetLastError(error);
        return nullptr;
    }
    GdiPixels sized = Scaled(*pixels, w, h);
    Icons& icons = IconTable();
    std::lock_guard lock(icons.mutex);
    return AddLocked(icons, std::move(sized), (flags & LR_SHARED) != 0);
}

HICON LoadIconW(HINSTANCE instance, const char16_t* name)
{
    // Compares the pointer's value, because IDI_APPLICATION is an id in a pointer's place and
    // points at no text.
    if (instance || name != IDI_APPLICATION) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    Icons& icons = IconTable();
    std::lock_guard lock(icons.mutex);
    // Drawn at the first request and under the lock, so simultaneous callers get one handle. After
    // a process reset it is drawn anew.
    if (!icons.application) {
        icons.application = AddLocked(icons, ApplicationPicture(), true);
    }
    return icons.application;
}

BOOL DestroyIcon(HICON icon)
{
    Icons& icons = IconTable();
    std::lock_guard lock(icons.mutex);
    const auto found = icons.byHandle.find(icon);
    if (found == icons.byHandle.end()) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    // A shared icon still gives TRUE, though nothing is released. Erasing an unshared one drops
    // only the table's hold on the pixels; a draw in progress keeps its own.
    if (!found->second.shared) {
        icons.byHandle.erase(found);
    }
    return TRUE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH, UINT flags)
{
    // The table's lock is held only for this lookup; the pointer keeps the pixels alive while they
    // are drawn.
    const auto pixels = IconPixels(icon);
    const auto tools = ToolsOf(dc);
    if (!pixels || !tools || !tools->pixels || width < 0 || height < 0 || width > MaxDrawSide || height > MaxDrawSide) {
        return FALSE;
    }
    if (!(flags & DI_IMAGE)) {
        return TRUE; // the mask alone leaves a 32-bit target as it is
    }
    const GdiPixels drawn = Scaled(*pixels, width ? width : pixels->width, height ? height : pixels->height);
    GdiPixels copy = drawn;
    cairo_surface_t* image = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(copy.argb.data()),
                                                                 CAIRO_FORMAT_ARGB32, copy.width, copy.height,
                                                                 copy.width * 4);
    bool ok;
    {
        CairoCanvas canvas(*tools->pixels);
        cairo_set_source_surface(canvas.Context(), image, x, y);
        cairo_paint(canvas.Context());
        // Read while the canvas still exists, as the scope ends it before the surface is
        // destroyed.
        ok = canvas.Ok();
    }
    cairo_surface_destroy(image);
    return ok ? TRUE : FALSE;
}

HICON CreateIconFromPixels(GdiPixels pixels)
{
    // Scaled and DrawIconEx give Cairo the buffer with these sides as its measure, so a shorter
    // buffer would be read past its end.
    if (pixels.width <= 0 || pixels.height <= 0 || pixels.width > MaxIconSide || pixels.height > MaxIconSide ||
        pixels.argb.size() != static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height)) {
        return nullptr;
    }
    Icons& icons = IconTable();
    std::lock_guard lock(icons.mutex);
    return AddLocked(icons, std::move(pixels), false);
}

std::shared_ptr<const GdiPixels> IconPixels(HICON icon)
{
    Icons& icons = IconTable();
    std::lock_guard lock(icons.mutex);
    const auto found = icons.byHandle.find(icon);
    return found == icons.byHandle.end() ? nullptr : found->second.pixels;
}

std::size_t LiveIconsForTest()
{
    Icons& icons = IconTable();
    std::lock_guard lock(icons.mutex);
    // Counting by the flag leaves out the application picture and the desktop's window icons,
    // which stay in the table on purpose.
    return static_cast<std::size_t>(std::count_if(icons.byHandle.begin(), icons.byHandle.end(),
                                                  [](const auto& entry) { return !entry.second.shared; }));
}

} // namespace Platform
