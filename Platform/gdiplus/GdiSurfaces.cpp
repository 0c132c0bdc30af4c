/*
 * Keeps DCs and GDI objects as entries of one table under one mutex, where a handle is just a key
 * and a lookup that misses is the error case. SelectObject stores object handles in a DC; drawing
 * code later turns them into pixels, pen, brush and font through ToolsOf, which copies them out so
 * that the lock is not held while drawing. Because a DC refers to objects by handle, DeleteObject
 * refuses one that is still selected: callers first put the previous object back or get rid of the
 * DC.
 */
#include "Platform/gdiplus/GdiSurfaces.h"

#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/DpiAwareness.h"
#include "Platform/desktop/Monitors.h"
#include "Platform/desktop/VirtualDesktop.h"
#include "Platform/desktop/Window.h"
#include "Platform/gdiplus/detail/GdiObjectTable.h"
#include "Platform/machine/CurrentMachine.h"

namespace Platform {

using namespace GdiDetail;

namespace {

// Bounds one bitmap to 16384 x 16384 = 268,435,456 pixels, which is 1 GiB at 4 bytes each.
constexpr int MaxSide = 16384;

// A DC starts with a stock 1 x 1 bitmap; its handle stands for "none".
const HGDIOBJ StockBitmap = reinterpret_cast<HGDIOBJ>(std::uintptr_t{0x5FFC});

// The first output that is both primary and attached wins. With none the rectangle is all zeros,
// so GetDeviceCaps reports a size of 0.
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

bool ValidSize(int width, int height) { return width > 0 && height > 0 && width <= MaxSide && height <= MaxSide; }

} // namespace

namespace GdiDetail {

Table& Objects()
{
    static Table table;
    // Runs once, on the first call, so the reset is registered before any handle exists. The reset
    // empties both maps but leaves `next` alone, so handles from before it stay unknown instead of
    // naming new objects.
    static const bool registered = (RegisterProcessReset([] {
        std::lock_guard lock(table.mutex);
        table.dcs.clear();
        table.objects.clear();
    }), true);
    (void)registered;
    return table;
}

HGDIOBJ Table::NewHandleLocked()
{
    // DCs and objects draw from this one counter, so a DC's handle never equals an object's. The
    // caller holds the mutex.
    next += 4;
    return reinterpret_cast<HGDIOBJ>(next);
}

HDC NewDcLocked(Table& table, DcType type, HWND window)
{
    const HDC dc = static_cast<HDC>(table.NewHandleLocked());
    Dc state{type, window, nullptr, GetStockObject(BLACK_PEN), GetStockObject(WHITE_BRUSH)};
    state.font = GetStockObject(SYSTEM_FONT);
    table.dcs[dc] = state;
    return dc;
}

// A snapshot of what the DC draws with. The pixels are shared, not copied: drawing reaches the
// real bitmap, and the buffer outlives a DeleteObject that comes in between.
std::optional<DcTools> ToolsOf(HDC dc)
{
    Table& table = Objects();
    DcTools tools;
    HWND window = nullptr;
    {
        std::lock_guard lock(table.mutex);
        const auto found = table.dcs.find(dc);
        if (found == table.dcs.end()) {
            return std::nullopt;
        }
        const Dc& state = found->second;
        // A memory DC without a bitmap of its own leaves `pixels` null, which callers read as
        // nothing to draw on.
        if (state.type == DcType::Memory && state.bitmap) {
            tools.pixels = table.FindLocked(state.bitmap).value_or(Object{}).pixels;
        }
        window = state.type == DcType::Window ? state.window : nullptr;
        tools.pen = table.FindLocked(state.pen).value_or(Object{}).pen;
        tools.brush = table.FindLocked(state.brush).value_or(Object{}).brush;
        tools.font = table.FindLocked(state.font).value_or(Object{}).font;
        tools.textColor = state.textColor;
        tools.backgroundColor = state.backgroundColor;
        tools.backgroundMode = state.backgroundMode;
    }
    // Asked for only after the lock is released, so the table is not held while window code runs.
    // The surface is looked up anew on each call rather than kept in the DC.
    if (window) {
        tools.pixels = WindowSurface(window);
    }
    return tools;
}

} // namespace GdiDetail

HDC GetDC(HWND window)
{
    // Another application's window paints itself elsewhere: its DC answers
    // GetDeviceCaps as the screen's does and draws nowhere.
    const bool foreign = reinterpret_cast<std::uintptr_t>(window) >= kVirtualWindowFirst && IsWindow(window);
    if (window && !foreign && !WindowSurface(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    Table& table = Objects();
    std::lock_guard lock(table.mutex);
    // Null and foreign windows both give a Screen DC. The foreign handle is stored too, but
    // ToolsOf looks at the window of Window DCs only, so such a DC never gets pixels.
    return NewDcLocked(table, window && !foreign ? DcType::Window : DcType::Screen, window);
}

int ReleaseDC(HWND, HDC dc)
{
    Table& table = Objects();
    std::lock_guard lock(table.mutex);
    const auto found = table.dcs.find(dc);
    // Memory DCs are left in place here; DeleteMemoryDC takes those and refuses the other types.
    // The window argument is not compared with the DC's.
    if (found == table.dcs.end() || found->second.type == DcType::Memory) {
        return 0;
    }
    table.dcs.erase(found);
    return 1;
}

HDC CreateCompatibleDC(HDC dc)
{
    Table& table = Objects();
    std::lock_guard lock(table.mutex);
    // Null is accepted as "no model DC"; any other value must be a live DC. Nothing is copied from
    // it, so the new DC starts with the stock tools.
    if (dc && table.dcs.count(dc) == 0) {
        return nullptr;
    }
    return NewDcLocked(table, DcType::Memory, nullptr);
}

BOOL DeleteMemoryDC(HDC dc)
{
    Table& table = Objects();
    std::lock_guard lock(table.mutex);
    const auto found = table.dcs.find(dc);
    if (found == table.dcs.end() || found->second.type != DcType::Memory) {
        return FALSE;
    }
    // The bitmap that was selected stays in the table. It merely stops counting as selected here,
    // so DeleteObject can now remove it.
    table.dcs.erase(found);
    return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    if (!ValidSize(width, height)) {
        return nullptr;
    }
    Table& table = Objects();
    std::lock_guard lock(table.mutex);
    // The DC is only checked for being known; unlike in CreateCompatibleDC, null fails.
    if (table.dcs.count(dc) == 0) {
        return nullptr;
    }
    auto pixels = std::make_shared<GdiPixels>();
    pixels->width = width;
    pixels->height = height;
    pixels->argb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    const HGDIOBJ bitmap = table.NewHandleLocked();
    table.objects[bitmap] = Object{ObjectKind::Bitmap, std::move(pixels), {}, {}};
    return static_cast<HBITMAP>(bitmap);
}

HBITMAP CreateBitmapFromPixels(GdiPixels pixels)
{
    // ValidSize comes first, so a negative side never reaches the casts to size_t. The vector must
    // then match exactly: 2 x 3 needs 6 words.
    if (!ValidSize(pixels.width, pixels.height) ||
        pixels.argb.size() != static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height)) {
        return nullptr;
    }
    Table& table = Objects();
    std::lock_guard lock(table.mutex);
    const HGDIOBJ bitmap = table.NewHandleLocked();
    table.objects[bitmap] = Object{ObjectKind::Bitmap, std::make_shared<GdiPixels>(std::move(pixels)), {}, {}};
    return static_cast<HBITMAP>(bitmap);
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    Table& table = Objects();
    std::lock_guard lock(table.mutex);
    const auto found = table.dcs.find(dc);
    if (found == table.dcs.end()) {
        return nullptr;
    }
    Dc& state = found->second;
    // This handle stands for an empty bitmap slot, so it is handled before the table lookup. It
    // lets the usual pattern work: select a bitmap, keep the returned handle, and select that
    // handle again to free the bitmap for DeleteObject.
    if (object == StockBitmap) {
        if (state.type != DcType::Memory) {
            return nullptr;
        }
        const HGDIOBJ previous = state.bitmap ? state.bitmap : StockBitmap;
        state.bitmap = nullptr;
        return previous;
    }
    const auto kind = table.FindLocked(object);
    if (!kind) {
        return nullptr;
    }
    // The object's kind picks the field to swap, so the handle returned is the previous one of the
    // same kind.
    HGDIOBJ* slot = nullptr;
    switch (kind->kind) {
    case ObjectKind::Bitmap:
        if (state.type != DcType::Memory) {
            return nullptr;
        }
        slot = &state.bitmap;
        break;
    case ObjectKind::Pen:
        slot = &state.pen;
        break;
    case ObjectKind::Brush:
        slot = &state.brush;
        break;
    case ObjectKind::Font:
        slot = &state.font;
        break;
    }
    // An empty bitmap slot is reported as StockBitmap, because null would tell the caller that the
    // call failed.
    const HGDIOBJ previous = *slot ? *slot : StockBitmap;
    *slot = object;
    return previous;
}

BOOL DeleteObject(HGDIOBJ object)
{
    Table& table = Objects();
    std::lock_guard lock(table.mutex);
    if (table.objects.count(object) == 0) {
        return table.FindLocked(object) ? TRUE : FALSE; // stock objects stay
    }
    // No use count is kept on objects, so every DC is searched for the handle.
    for (const auto& [dc, state] : table.dcs) {
        if (state.bitmap == object || state.pen == object || state.brush == object || state.font == object) {
            return FALSE;
        }
    }
    table.objects.erase(object);
    return TRUE;
}

int GetDeviceCaps(HDC dc, int index)
{
    {
        Table& table = Objects();
        std::lock_guard lock(table.mutex);
        if (table.dcs.count(dc) == 0) {
            return 0;
        }
    }
    // The checks on the DC are done and the lock is released before the monitor is asked. If its
    // DPI cannot be read, the answer is 96.
    if (index == LOGPIXELSX || index == LOGPIXELSY) {
        UINT x = 96;
        UINT y = 96;
        const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
        if (GetDpiForMonitor(primary, MDT_EFFECTIVE_DPI, &x, &y) != S_OK) {
            return 96;
        }
        return static_cast<int>(index == LOGPIXELSX ? x : y);
    }
    const RECT desktop = PrimaryDesktop();
    return index == HORZRES ? desktop.right - desktop.left : index == VERTRES ? desktop.bottom - desktop.top : 0;
}

std::shared_ptr<GdiPixels> SelectedPixels(HDC dc)
{
    const auto tools = ToolsOf(dc);
    return tools ? tools->pixels : nullptr;
}

// Returns the live buffer, not a copy: writes through it change the bitmap, and it stays valid
// after the bitmap is deleted.
std::shared_ptr<GdiPixels> BitmapPixels(HBITMAP bitmap)
{
    Table& table = Objects();
    std::lock_guard lock(table.mutex);
    const auto found = table.objects.find(bitmap);
    return found == table.objects.end() || found->second.kind != ObjectKind::Bitmap ? nullptr : found->second.pixels;
}

std::size_t LiveGdiObjectsForTest()
{
    Table& table = Objects();
    std::lock_guard lock(table.mutex);
    // Stock objects are not in `objects` and so do not count. A GetDC followed by a
    // CreateCompatibleBitmap raises the sum by 2.
    return table.dcs.size() + table.objects.size();
}

} // namespace Platform
