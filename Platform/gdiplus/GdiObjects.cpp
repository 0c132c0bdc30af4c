/*
 * Creates pens and brushes and resolves the handles that name them. FindLocked sorts a handle by
 * its number: small ones are system colour brushes, a block from StockBase holds the stock
 * objects, and the rest is looked up in the shared table. The first two kinds are built on request
 * and never stored. The table is guarded by its mutex, which callers of AddLocked and FindLocked
 * must already hold.
 */
#include "Platform/gdiplus/GdiObjects.h"
#include "Platform/gdiplus/GdiText.h"

#include "Platform/desktop/WindowClass.h"
#include "Platform/gdiplus/detail/GdiObjectTable.h"

#include <algorithm>

namespace Platform {

using namespace GdiDetail;

namespace {

// Stock handles are four apart, so index 4 becomes 0x5F00 + 16 = 0x5F10.
constexpr std::uintptr_t StockBase = 0x5F00;
// A stock object with an index above DEFAULT_GUI_FONT would get a handle that FindLocked does not
// recognise, unless this count grows too.
constexpr int StockCount = DEFAULT_GUI_FONT + 1;
// Window classes name a system colour's brush as (index + 1).
constexpr std::uintptr_t SystemColourBrushes = 31;

// The brush table is indexed directly, so its order must follow the stock indices from white to
// black. Indices without an entry give nullopt, even inside the counted range.
std::optional<Object> StockObject(int index)
{
    static constexpr COLORREF brushes[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                           RGB(64, 64, 64), RGB(0, 0, 0)};
    if (index >= WHITE_BRUSH && index <= BLACK_BRUSH) {
        return Object{ObjectKind::Brush, nullptr, {}, GdiBrush{false, brushes[index]}};
    }
    switch (index) {
    case NULL_BRUSH:
        return Object{ObjectKind::Brush, nullptr, {}, GdiBrush{true, 0}};
    case WHITE_PEN:
        return Object{ObjectKind::Pen, nullptr, GdiPen{PS_SOLID, 1, RGB(255, 255, 255)}, {}};
    case BLACK_PEN:
        return Object{ObjectKind::Pen, nullptr, GdiPen{PS_SOLID, 1, RGB(0, 0, 0)}, {}};
    case NULL_PEN:
        return Object{ObjectKind::Pen, nullptr, GdiPen{PS_NULL, 1, 0}, {}};
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT:
        return Object{ObjectKind::Font, nullptr, {}, {}, StockFont(index)};
    default:
        return std::nullopt;
    }
}

// Taking a new handle and storing the object belong under one lock, so that no other thread comes
// in between.
HGDIOBJ AddLocked(Object object)
{
    Table& table = Objects();
    const HGDIOBJ handle = table.NewHandleLocked();
    table.objects[handle] = std::move(object);
    return handle;
}

} // namespace

namespace GdiDetail {

std::optional<Object> Table::FindLocked(HGDIOBJ handle) const
{
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    // The handle is one more than the colour index, which keeps 0 free: a null handle is no brush
    // and falls through to the table.
    if (value >= 1 && value <= SystemColourBrushes) {
        return Object{ObjectKind::Brush, nullptr, {}, GdiBrush{false, GetSysColor(static_cast<int>(value - 1))}};
    }
    // The remainder test rejects numbers between two stock handles, such as 0x5F12, which the
    // division would otherwise round down to a valid index.
    if (value >= StockBase && value < StockBase + 4 * StockCount && value % 4 == 0) {
        return StockObject(static_cast<int>((value - StockBase) / 4));
    }
    const auto found = objects.find(handle);
    // Returns a copy, so the result stays usable after the caller has released the lock.
    return found == objects.end() ? std::nullopt : std::optional<Object>(found->second);
}

} // namespace GdiDetail

HPEN CreatePen(int style, int width, COLORREF color)
{
    if (style != PS_SOLID && style != PS_NULL) {
        return nullptr;
    }
    Table& table = Objects();
    std::lock_guard lock(table.mutex);
    // A width of 0 or less becomes 1, so Rectangle can count on a visible outline for a solid pen.
    return static_cast<HPEN>(AddLocked(Object{ObjectKind::Pen, nullptr, GdiPen{style, std::max(width, 1), color}, {}}));
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    Table& table = Objects();
    std::lock_guard lock(table.mutex);
    // Keeps the three colour bytes and clears the top one, so 0x01FF0000 is stored as 0x00FF0000.
    return static_cast<HBRUSH>(AddLocked(Object{ObjectKind::Brush, nullptr, {}, GdiBrush{false, color & 0xFFFFFFu}}));
}

HGDIOBJ GetStockObject(int index)
{
    // StockObject is called only to learn whether the index exists. The handle is computed, so
    // asking twice gives the same one.
    return StockObject(index) ? reinterpret_cast<HGDIOBJ>(StockBase + 4 * static_cast<std::uintptr_t>(index)) : nullptr;
}

COLORREF GetSysColor(int index)
{
    switch (index) {
    case COLOR_WINDOW:
        return RGB(255, 255, 255);
    case 8: // COLOR_WINDOWTEXT
        return RGB(0, 0, 0);
    case 15: // COLOR_BTNFACE
        return RGB(240, 240, 240);
    default:
        return RGB(0, 0, 0);
    }
}

std::optional<GdiPen> PenOf(HGDIOBJ object)
{
    Table& table = Objects();
    std::lock_guard lock(table.mutex);
    const auto found = table.FindLocked(object);
    // The kind is compared because pens, brushes and fonts share one handle space; a brush handle
    // gives nullopt here, as a pen does in BrushOf.
    return found && found->kind == ObjectKind::Pen ? std::optional<GdiPen>(found->pen) : std::nullopt;
}

std::optional<GdiBrush> BrushOf(HGDIOBJ object)
{
    Table& table = Objects();
    std::lock_guard lock(table.mutex);
    const auto found = table.FindLocked(object);
    return found && found->kind == ObjectKind::Brush ? std::optional<GdiBrush>(found->brush) : std::nullopt;
}

} // namespace Platform
