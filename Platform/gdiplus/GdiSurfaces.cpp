#include "Platform/gdiplus/GdiSurfaces.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/machine/CurrentMachine.h"

#include <map>
#include <mutex>

namespace Platform {

namespace {

constexpr int MaxSide = 16384;

struct Dc {
    bool screen = false;
    HGDIOBJ selected = nullptr;
};

struct Objects {
    std::mutex mutex;
    std::uintptr_t next = 0x40000000; // clear of the display DCs of GammaRamps
    std::map<HDC, Dc> dcs;
    std::map<HGDIOBJ, std::shared_ptr<GdiPixels>> bitmaps;
};

Objects& Table()
{
    static Objects objects;
    static const bool registered = (RegisterProcessReset([] {
        std::lock_guard lock(objects.mutex);
        objects.dcs.clear();
        objects.bitmaps.clear();
    }), true);
    (void)registered;
    return objects;
}

template <class Handle>
Handle NewHandle(Objects& objects)
{
    objects.next += 4;
    return reinterpret_cast<Handle>(objects.next);
}

RECT PrimaryDesktop()
{
    const auto machine = CurrentMachine();
    for (const auto& adapter : machine->adapters) {
        for (const auto& output : adapter.outputs) {
            if (output.primary && output.attachedToDesktop) {
                return output.desktop;
            }
        }
    }
    return RECT{};
}

} // namespace

HDC GetDC(HWND window)
{
    if (window) {
        return nullptr;
    }
    auto& objects = Table();
    std::lock_guard lock(objects.mutex);
    const HDC dc = NewHandle<HDC>(objects);
    objects.dcs[dc] = Dc{true, nullptr};
    return dc;
}

int ReleaseDC(HWND, HDC dc)
{
    auto& objects = Table();
    std::lock_guard lock(objects.mutex);
    const auto found = objects.dcs.find(dc);
    if (found == objects.dcs.end() || !found->second.screen) {
        return 0;
    }
    objects.dcs.erase(found);
    return 1;
}

HDC CreateCompatibleDC(HDC dc)
{
    auto& objects = Table();
    std::lock_guard lock(objects.mutex);
    if (dc && objects.dcs.count(dc) == 0) {
        return nullptr;
    }
    const HDC memory = NewHandle<HDC>(objects);
    objects.dcs[memory] = Dc{false, nullptr};
    return memory;
}

BOOL DeleteMemoryDC(HDC dc)
{
    auto& objects = Table();
    std::lock_guard lock(objects.mutex);
    const auto found = objects.dcs.find(dc);
    if (found == objects.dcs.end() || found->second.screen) {
        return FALSE;
    }
    objects.dcs.erase(found);
    return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide) {
        return nullptr;
    }
    auto& objects = Table();
    std::lock_guard lock(objects.mutex);
    if (objects.dcs.count(dc) == 0) {
        return nullptr;
    }
    auto pixels = std::make_shared<GdiPixels>();
    pixels->width = width;
    pixels->height = height;
    pixels->argb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    const HBITMAP bitmap = NewHandle<HBITMAP>(objects);
    objects.bitmaps[bitmap] = std::move(pixels);
    return bitmap;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    auto& objects = Table();
    std::lock_guard lock(objects.mutex);
    // A DC starts with a stock 1 x 1 bitmap; its handle stands for "none".
    static const HGDIOBJ stock = reinterpret_cast<HGDIOBJ>(std::uintptr_t{0x5FFC});
    const auto found = objects.dcs.find(dc);
    if (found == objects.dcs.end() || found->second.screen || (object != stock && objects.bitmaps.count(object) == 0)) {
        return nullptr;
    }
    HGDIOBJ previous = found->second.selected ? found->second.selected : stock;
    found->second.selected = object == stock ? nullptr : object;
    return previous;
}

BOOL DeleteObject(HGDIOBJ object)
{
    auto& objects = Table();
    std::lock_guard lock(objects.mutex);
    for (const auto& [dc, state] : objects.dcs) {
        if (state.selected == object) {
            return FALSE;
        }
    }
    return objects.bitmaps.erase(object) != 0 ? TRUE : FALSE;
}

int GetDeviceCaps(HDC dc, int index)
{
    {
        auto& objects = Table();
        std::lock_guard lock(objects.mutex);
        if (objects.dcs.count(dc) == 0) {
            return 0;
        }
    }
    const RECT desktop = PrimaryDesktop();
    return index == HORZRES ? desktop.right - desktop.left : index == VERTRES ? desktop.bottom - desktop.top : 0;
}

std::shared_ptr<GdiPixels> SelectedPixels(HDC dc)
{
    auto& objects = Table();
    std::lock_guard lock(objects.mutex);
    const auto found = objects.dcs.find(dc);
    if (found == objects.dcs.end() || !found->second.selected) {
        return nullptr;
    }
    const auto bitmap = objects.bitmaps.find(found->second.selected);
    return bitmap == objects.bitmaps.end() ? nullptr : bitmap->second;
}

std::shared_ptr<GdiPixels> BitmapPixels(HBITMAP bitmap)
{
    auto& objects = Table();
    std::lock_guard lock(objects.mutex);
    const auto found = objects.bitmaps.find(bitmap);
    return found == objects.bitmaps.end() ? nullptr : found->second;
}

HBITMAP CreateBitmapFromPixels(GdiPixels pixels)
{
    if (pixels.width <= 0 || pixels.height <= 0 || pixels.width > MaxSide || pixels.height > MaxSide ||
        pixels.argb.size() != static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height)) {
        return nullptr;
    }
    auto& objects = Table();
    std::lock_guard lock(objects.mutex);
    const HBITMAP bitmap = NewHandle<HBITMAP>(objects);
    objects.bitmaps[bitmap] = std::make_shared<GdiPixels>(std::move(pixels));
    return bitmap;
}

std::size_t LiveGdiObjectsForTest()
{
    auto& objects = Table();
    std::lock_guard lock(objects.mutex);
    return objects.dcs.size() + objects.bitmaps.size();
}

} // namespace Platform
