#include "Platform/gdiplus/WindowPainting.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/desktop/Painting.h"
#include "Platform/desktop/VirtualDesktop.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/gdiplus/GdiDrawing.h"
#include "Platform/gdiplus/detail/CairoCanvas.h"
#include "Platform/gdiplus/detail/GdiObjectTable.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace Platform {

using namespace GdiDetail;

namespace {

// Windows larger than this are drawn only this far; no monitor is larger.
constexpr LONG MaxSurfaceSide = 8192;

struct Surfaces {
    std::mutex mutex;
    std::map<HWND, std::shared_ptr<GdiPixels>> byWindow;
};

void DropSurface(HWND window, WindowChange change);

Surfaces& SurfaceTable()
{
    static Surfaces surfaces;
    static const bool registered = (RegisterProcessReset([] {
        std::lock_guard lock(surfaces.mutex);
        surfaces.byWindow.clear();
    }), AddWindowChangeHandler(&DropSurface), true);
    (void)registered;
    return surfaces;
}

// A window's surface goes with it, and while it is hidden: nothing shows
// it, and shown again it is painted anew. A GDI+ graphics still drawing on it
// keeps the pixels until it is deleted.
void DropSurface(HWND window, WindowChange)
{
    Surfaces& surfaces = SurfaceTable();
    std::shared_ptr<GdiPixels> gone;
    std::lock_guard lock(surfaces.mutex);
    if (auto found = surfaces.byWindow.find(window); found != surfaces.byWindow.end()) {
        gone = std::move(found->second);
        surfaces.byWindow.erase(found);
    }
}

// A resized surface is a new buffer, so whoever still draws on the old one
// (a GDI+ graphics) never writes past it.
std::shared_ptr<GdiPixels> Resized(const GdiPixels* old, int width, int height)
{
    auto pixels = std::make_shared<GdiPixels>();
    pixels->width = width;
    pixels->height = height;
    pixels->argb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    if (old) {
        std::lock_guard lock(PixelsMutex());
        const int rows = std::min(height, old->height);
        const int columns = std::min(width, old->width);
        for (int y = 0; y < rows; ++y) {
            std::copy_n(old->argb.begin() + static_cast<std::ptrdiff_t>(y) * old->width, columns,
                        pixels->argb.begin() + static_cast<std::ptrdiff_t>(y) * width);
        }
    }
    return pixels;
}

// Other applications' windows (and the proxies of other processes') have
// handles from kVirtualWindowFirst on; they paint themselves elsewhere.
bool IsOtherApplicationsWindow(HWND window)
{
    return reinterpret_cast<std::uintptr_t>(window) >= kVirtualWindowFirst;
}

void PaintByDefault(HWND window)
{
    PAINTSTRUCT paint;
    if (BeginPaint(window, &paint)) {
        EndPaint(window, &paint);
    }
}

// DefWindowProc paints as BeginPaint and EndPaint do wherever this stand-in is linked.
const bool defaultPaintInstalled = (SetDefaultPaintHandler(&PaintByDefault), true);

} // namespace

namespace GdiDetail {

std::shared_ptr<GdiPixels> WindowSurface(HWND window)
{
    (void)defaultPaintInstalled;
    RECT client;
    if (IsOtherApplicationsWindow(window) || !GetClientRect(window, &client)) {
        return nullptr;
    }
    const int width = static_cast<int>(std::clamp<LONG>(client.right, 0, MaxSurfaceSide));
    const int height = static_cast<int>(std::clamp<LONG>(client.bottom, 0, MaxSurfaceSide));
    Surfaces& surfaces = SurfaceTable();
    std::lock_guard lock(surfaces.mutex);
    auto& surface = surfaces.byWindow[window];
    if (!surface) {
        // A window that went while its surface was being made leaves it here;
        // handles are never reused, so the next new surface drops it.
        std::erase_if(surfaces.byWindow, [&](const auto& entry) { return entry.first != window && !IsWindow(entry.first); });
    }
    if (!surface || surface->width != width || surface->height != height) {
        surface = Resized(surface.get(), width, height);
    }
    return surface;
}

} // namespace GdiDetail

std::size_t WindowSurfacesHeld()
{
    Surfaces& surfaces = SurfaceTable();
    std::lock_guard lock(surfaces.mutex);
    return surfaces.byWindow.size();
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    if (!paint || IsOtherApplicationsWindow(window)) {
        return nullptr;
    }
    const auto region = TakeUpdateRegion(window);
    if (!region) {
        return nullptr;
    }
    const HDC dc = GetDC(window);
    if (!dc) {
        return nullptr;
    }
    *paint = PAINTSTRUCT{};
    paint->hdc = dc;
    paint->rcPaint = region->rect;
    if (region->erase) {
        const auto brush = reinterpret_cast<HBRUSH>(GetClassLongPtr(window, GCLP_HBRBACKGROUND));
        paint->fErase = brush && FillRect(dc, &region->rect, brush) ? FALSE : TRUE;
    }
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    return paint && ReleaseDC(window, paint->hdc) ? TRUE : FALSE;
}

std::optional<GdiPixels> CopyWindowSurface(HWND window)
{
    const auto surface = WindowSurface(window);
    if (!surface) {
        return std::nullopt;
    }
    std::lock_guard lock(PixelsMutex());
    return *surface;
}

} // namespace Platform
