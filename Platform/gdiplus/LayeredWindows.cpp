/*
 * Remembers, for each layered window, what it was last given: a copied image or a set of
 * attributes. Both setters check the window first, then write to their own map and erase from the
 * other under one lock, so readers never find both. Entries go when the window does, through a
 * handler registered on first use, or at a process reset. Readers receive copies.
 */
#include "Platform/gdiplus/LayeredWindows.h"

#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/Window.h"
#include "Platform/gdiplus/GdiSurfaces.h"
#include "Platform/gdiplus/detail/CairoCanvas.h"

#include <map>
#include <mutex>

namespace Platform {

namespace {

struct Attributes {
    COLORREF colorKey = 0;
    BYTE alpha = 255;
    DWORD flags = 0;
};

// A window holds an image or attributes, never both.
struct Images {
    std::mutex mutex;
    std::map<HWND, LayeredWindowImage> byWindow;
    std::map<HWND, Attributes> attributes;
};

// Declared ahead because Table registers it and its body calls Table.
void Drop(HWND window, WindowChange change);

Images& Table()
{
    static Images images;
    // Registration waits for the first use of the table; before that there are no entries for a
    // closing window to leave behind.
    static const bool registered = (RegisterProcessReset([] {
        std::lock_guard lock(images.mutex);
        images.byWindow.clear();
        images.attributes.clear();
    }), AddWindowChangeHandler(&Drop), true);
    (void)registered;
    return images;
}

// A window's image and attributes go with it; a hidden one shows its image
// again when it is shown, unpainted.
void Drop(HWND window, WindowChange change)
{
    if (change != WindowChange::Gone) {
        return;
    }
    Images& images = Table();
    std::lock_guard lock(images.mutex);
    images.byWindow.erase(window);
    images.attributes.erase(window);
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

} // namespace

BOOL UpdateLayeredWindow(HWND window, HDC, const POINT* position, const SIZE* size, HDC source,
                         const POINT* sourcePosition, COLORREF, const BLENDFUNCTION* blend, DWORD flags)
{
    if (!IsWindow(window)) {
        return Fail(ERROR_INVALID_WINDOW_HANDLE);
    }
    const auto pixels = SelectedPixels(source);
    const POINT from = sourcePosition ? *sourcePosition : POINT{};
    // The null tests come before the members they protect. The rectangle may touch the source's
    // edge: in a bitmap 100 wide, x 60 with width 40 fits and width 41 is refused.
    if (!(GetWindowLongPtr(window, GWL_EXSTYLE) & WS_EX_LAYERED) || !pixels || !size || size->cx <= 0 ||
        size->cy <= 0 || from.x < 0 || from.y < 0 || from.x + size->cx > pixels->width ||
        from.y + size->cy > pixels->height) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    LayeredWindowImage image;
    image.size = *size;
    if (position) {
        image.position = *position;
    }
    if (blend) {
        image.constantAlpha = blend->SourceConstantAlpha;
    }
    image.flags = flags;
    image.argb.reserve(static_cast<std::size_t>(size->cx) * static_cast<std::size_t>(size->cy));
    // Keeps the bitmap's pixels steady during the copy. It is released before the table's mutex is
    // taken, so the two are not held together here.
    std::unique_lock pixelsLock(GdiDetail::PixelsMutex());
    for (LONG y = 0; y < size->cy; ++y) {
        // The first pixel of the row: in a bitmap 100 wide, starting from (10, 2), row 0 begins at
        // index 210 and row 1 at 310.
        const auto row = pixels->argb.begin() + static_cast<std::ptrdiff_t>((from.y + y) * pixels->width + from.x);
        image.argb.insert(image.argb.end(), row, row + size->cx);
    }
    pixelsLock.unlock();
    auto& images = Table();
    std::lock_guard lock(images.mutex);
    images.byWindow[window] = std::move(image);
    images.attributes.erase(window);
    return TRUE;
}

BOOL SetLayeredWindowAttributes(HWND window, COLORREF colorKey, BYTE alpha, DWORD flags)
{
    if (!IsWindow(window)) {
        return Fail(ERROR_INVALID_WINDOW_HANDLE);
    }
    // Refuses bits other than the two known ones; flags of 0 pass and are stored.
    if (!(GetWindowLongPtr(window, GWL_EXSTYLE) & WS_EX_LAYERED) || (flags & ~(LWA_COLORKEY | LWA_ALPHA)) != 0) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    auto& images = Table();
    std::lock_guard lock(images.mutex);
    // The mask clears the top byte, so the key can be compared directly with a colour built from a
    // pixel's three channels.
    images.attributes[window] = Attributes{colorKey & 0xFFFFFFu, alpha, flags};
    images.byWindow.erase(window);
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND window, COLORREF* colorKey, BYTE* alpha, DWORD* flags)
{
    if (!IsWindow(window)) {
        return Fail(ERROR_INVALID_WINDOW_HANDLE);
    }
    auto& images = Table();
    std::lock_guard lock(images.mutex);
    const auto found = images.attributes.find(window);
    if (found == images.attributes.end()) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (colorKey) {
        *colorKey = found->second.colorKey;
    }
    if (alpha) {
        *alpha = found->second.alpha;
    }
    if (flags) {
        *flags = found->second.flags;
    }
    return TRUE;
}

std::optional<LayeredWindowImage> LayeredWindowImageForTest(HWND window)
{
    auto& images = Table();
    std::lock_guard lock(images.mutex);
    const auto found = images.byWindow.find(window);
    if (found == images.byWindow.end()) {
        return std::nullopt;
    }
    // A copy made under the lock, so a later update does not alter what the caller holds.
    return found->second;
}

} // namespace Platform
