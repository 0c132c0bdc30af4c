#include "Platform/gdiplus/MonitorPictures.h"

#include "Platform/core/StateRoot.h"
#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/Monitors.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowZOrder.h"
#include "Platform/files/FileSystem.h"
#include "Platform/gdiplus/LayeredWindows.h"
#include "Platform/gdiplus/WindowPainting.h"

#include <cairo.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#ifdef NORVIK_SANITIZE
// Cairo's text finds fonts through fontconfig, which keeps its caches until
// the process ends; that is no leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace Platform {

namespace {

constexpr int kCaption96 = 31;

// `area` is in desktop coordinates, so its corner need not be at zero; Draw subtracts it.
struct Monitor {
    RECT area;
    UINT dpi = 96;
};

std::vector<Monitor> Monitors()
{
    std::vector<Monitor> monitors;
    const auto desktop = CurrentDesktop();
    (void)EnumDisplayMonitors(nullptr, nullptr, [&](HMONITOR monitor, HDC, RECT* area, LPARAM) {
        MONITORINFOEXA info;
        // A monitor whose details cannot be read is still listed, at 96 dpi, so the numbers of
        // those after it do not shift.
        const UINT dpi = GetMonitorInfoA(monitor, &info) ? desktop->DpiOf(info.szDevice) : 96;
        monitors.push_back({*area, dpi});
        return TRUE;
    }, 0);
    return monitors;
}

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

void Fill(cairo_t* cr, const RECT& r, double red, double green, double blue)
{
    cairo_set_source_rgb(cr, red, green, blue);
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_fill(cr);
}

// Another application's window: a plain frame with its title.
void DrawFrame(cairo_t* cr, const DesktopWindow& window, const RECT& r, UINT dpi)
{
    // Taskbars get a plain dark bar, without title or border.
    if (window.className == "Shell_TrayWnd" || window.className == "Shell_SecondaryTrayWnd") {
        Fill(cr, r, 0.11, 0.12, 0.15);
        return;
    }
    Fill(cr, r, 1, 1, 1);
    // WS_CAPTION is made of two bits, one of them WS_BORDER, so the whole mask is compared; a
    // window with only a border has no caption.
    if ((window.style & WS_CAPTION) == WS_CAPTION) {
        // Whole pixels, rounded down: at 144 dpi 31 * 144 / 96 is 46.5, which gives 46.
        const int caption = static_cast<int>(kCaption96 * dpi / 96);
        Fill(cr, RECT{r.left, r.top, r.right, std::min(r.bottom, r.top + caption)}, 0.86, 0.89, 0.92);
        // The clip keeps a long title from running out of the caption. The restore lifts it again,
        // or the border below would be drawn only in the caption's part.
        cairo_save(cr);
        cairo_rectangle(cr, r.left, r.top, r.right - r.left, caption);
        cairo_clip(cr);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 12.0 * dpi / 96);
        // The point is the start of the text's baseline: at 96 dpi, 8 pixels in and about 21 down.
        cairo_move_to(cr, r.left + 8.0 * dpi / 96, r.top + caption * 0.68);
        cairo_show_text(cr, window.title.c_str());
        cairo_restore(cr);
    }
    cairo_set_source_rgb(cr, 0.45, 0.47, 0.5);
    cairo_set_line_width(cr, 1);
    // A one-pixel line is centred on its path, so the half-pixel shift makes it fill single
    // pixels; on whole coordinates it would smear over two.
    cairo_rectangle(cr, r.left + 0.5, r.top + 0.5, r.right - r.left - 1, r.bottom - r.top - 1);
    cairo_stroke(cr);
}

// Premultiplied pixels as a Cairo surface (which keeps them premultiplied too).
Surface PixelSurface(int width, int height, const std::vector<std::uint32_t>& argb)
{
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), &cairo_surface_destroy);
    // Too few pixels give a null surface, as the copy below would read past the vector's end.
    // Callers test the surface before painting it.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS ||
        argb.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return Surface(nullptr, &cairo_surface_destroy);
    }
    // Cairo asks for a flush before its pixels are touched directly, and for the dirty mark
    // afterwards so that it does not go on using older cached contents.
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    // Row by row, because Cairo's stride may be wider than the pixels, while `argb` has no gaps.
    for (int y = 0; y < height; ++y) {
        std::copy_n(argb.begin() + static_cast<std::ptrdiff_t>(y) * width, width,
                    reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride));
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// This process's window: what its painting left, as the layered attributes show it.
void DrawOwn(cairo_t* cr, HWND hwnd, const RECT& r)
{
    // An image replaces the window's own painting altogether, so the function returns here even
    // when no surface could be made. It is drawn at its own size from the corner of `r`, not
    // stretched to it.
    if (std::optional<LayeredWindowImage> image = LayeredWindowImageForTest(hwnd)) {
        if (Surface s = PixelSurface(image->size.cx, image->size.cy, image->argb)) {
            cairo_set_source_surface(cr, s.get(), r.left, r.top);
            // The blend's constant alpha goes over the image's own.
            cairo_paint_with_alpha(cr, (image->flags & ULW_ALPHA) ? image->constantAlpha / 255.0 : 1.0);
        }
        return;
    }
    std::optional<GdiPixels> pixels = CopyWindowSurface(hwnd);
    if (!pixels || pixels->width <= 0 || pixels->height <= 0) {
        return;
    }
    COLORREF key = 0;
    BYTE alpha = 255;
    DWORD flags = 0;
    const bool layered = (GetWindowLongPtr(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    // For an ordinary window the call is skipped and the flags stay 0, which means no colour key
    // and full opacity below.
    if (layered && !GetLayeredWindowAttributes(hwnd, &key, &alpha, &flags)) {
        return; // a layered window shows nothing until it is given its attributes or an image
    }
    // A window's painting is opaque; only the colour key cuts holes in it.
    for (std::uint32_t& pixel : pixels->argb) {
        const std::uint32_t rgb = pixel & 0x00FFFFFFu;
        // A COLORREF has red in its low byte, a pixel has blue there, so the two are swapped:
        // pixel 0x112233 becomes 0x332211.
        const std::uint32_t asColorRef = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
        // A match becomes 0, the fully transparent premultiplied value. Other pixels get alpha
        // 255, whatever their top byte held.
        pixel = (flags & LWA_COLORKEY) && asColorRef == key ? 0u : (rgb | 0xFF000000u);
    }
    if (Surface s = PixelSurface(pixels->width, pixels->height, pixels->argb)) {
        cairo_set_source_surface(cr, s.get(), r.left, r.top);
        cairo_paint_with_alpha(cr, (flags & LWA_ALPHA) ? alpha / 255.0 : 1.0);
    }
}

Surface Draw(const Monitor& monitor)
{
    const int width = monitor.area.right - monitor.area.left;
    const int height = monitor.area.bottom - monitor.area.top;
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), &cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return Surface(nullptr, &cairo_surface_destroy);
    }
    Context cr(cairo_create(surface.get()), &cairo_destroy);
    // Filled before the shift below, so it covers the picture from its own corner. It also makes
    // the whole picture opaque, which DrawMonitorPicture relies on.
    Fill(cr.get(), RECT{0, 0, width, height}, 0.18, 0.23, 0.31);
    // From here on windows are drawn in desktop coordinates: on a monitor starting at x 1920, a
    // window at 2000 lands at 80.
    cairo_translate(cr.get(), -monitor.area.left, -monitor.area.top);
    const auto desktop = CurrentDesktop();
    std::vector<ZOrderedWindow> windows = TopLevelWindowsInZOrder();
    // Going backwards paints the list's first window last, and so on top of the others.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const RECT& r = it->rect;
        // Right and bottom lie just outside a rectangle, so a window that only touches the
        // monitor's edge has no pixel on it and is skipped.
        if (r.right <= monitor.area.left || r.left >= monitor.area.right || r.bottom <= monitor.area.top ||
            r.top >= monitor.area.bottom) {
            continue;
        }
        // A window of another process is looked up in the desktop for its title and style; one the
        // desktop does not find is left out.
        if (it->ownProcess) {
            DrawOwn(cr.get(), it->hwnd, r);
        } else if (const DesktopWindow* window = desktop->FindWindow(reinterpret_cast<std::uintptr_t>(it->hwnd))) {
            DrawFrame(cr.get(), *window, r, monitor.dpi);
        }
    }
    cairo_surface_flush(surface.get());
    return surface;
}

// Cairo calls this for each piece of the PNG as it is encoded; `closure` is the string that
// gathers them.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::filesystem::path MonitorPicturePath(std::size_t number)
{
    return StateRoot() / "desktop" / ("monitor" + std::to_string(number) + ".png");
}

std::optional<GdiPixels> DrawMonitorPicture(std::size_t number)
{
    const std::vector<Monitor> monitors = Monitors();
    // Zero has to be refused before the subtraction below, which would otherwise wrap round to a
    // huge index.
    if (number == 0 || number > monitors.size()) {
        return std::nullopt;
    }
    Surface surface = Draw(monitors[number - 1]);
    if (!surface) {
        return std::nullopt;
    }
    GdiPixels pixels;
    pixels.width = cairo_image_surface_get_width(surface.get());
    pixels.height = cairo_image_surface_get_height(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    // Rows are gathered without the stride's padding, so `argb` holds exactly width times height
    // pixels.
    pixels.argb.reserve(static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height));
    for (int y = 0; y < pixels.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        pixels.argb.insert(pixels.argb.end(), row, row + pixels.width); // opaque: straight and premultiplied agree
    }
    return pixels;
}

namespace {

bool Write(const Monitor& monitor, std::size_t number)
{
    Surface surface = Draw(monitor);
    std::string png;
    // The PNG is encoded in memory first, so a failure here leaves an earlier picture file
    // untouched.
    if (!surface || cairo_surface_write_to_png_stream(surface.get(), &AppendBytes, &png) != CAIRO_STATUS_SUCCESS) {
        return false;
    }
    const std::filesystem::path path = MonitorPicturePath(number);
    // The folder must exist before the file is written; if it cannot be made, the write is not
    // tried.
    return CreateDirectoryChain(path.parent_path()) && WriteFileAtomic(path, png);
}

} // namespace

bool WriteMonitorPicture(std::size_t number)
{
    const std::vector<Monitor> monitors = Monitors();
    return number != 0 && number <= monitors.size() && Write(monitors[number - 1], number);
}

std::size_t WriteMonitorPictures()
{
    // One list serves the whole loop, so the numbers stay consistent. A picture that fails is left
    // out of the count and the rest are still written.
    const std::vector<Monitor> monitors = Monitors();
    std::size_t written = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        written += Write(monitors[i], i + 1) ? 1 : 0;
    }
    return written;
}

} // namespace Platform
