// The GDI stand-in's shared table: DCs and the objects (bitmaps, pens,
// brushes) they select, under one lock. Stock objects have fixed handles and
// no entry; what they are follows from the handle.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/gdiplus/GdiObjects.h"
#include "Platform/gdiplus/GdiSurfaces.h"
#include "Platform/gdiplus/GdiText.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace Platform::GdiDetail {

enum class DcType { Screen, Memory, Window };

struct Dc {
    DcType type = DcType::Memory;
    HWND window = nullptr;    // DcType::Window
    HGDIOBJ bitmap = nullptr; // DcType::Memory; null: the stock 1 x 1 bitmap
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    // Text (GdiText.h).
    HGDIOBJ font = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF backgroundColor = RGB(255, 255, 255);
    int backgroundMode = OPAQUE;
};

enum class ObjectKind { Bitmap, Pen, Brush, Font };

struct Object {
    ObjectKind kind = ObjectKind::Bitmap;
    std::shared_ptr<GdiPixels> pixels; // bitmaps
    GdiPen pen;
    GdiBrush brush;
    GdiFont font = {};
};

struct Table {
    std::mutex mutex;
    std::uintptr_t next = 0x40000000; // clear of the display DCs of GammaRamps
    std::map<HDC, Dc> dcs;
    std::map<HGDIOBJ, Object> objects;

    HGDIOBJ NewHandleLocked();
    // Stock objects included; nullopt for an unknown handle.
    std::optional<Object> FindLocked(HGDIOBJ handle) const;
};

Table& Objects();
// A new DC of that type with the stock pen, brush and font selected.
HDC NewDcLocked(Table& table, DcType type, HWND window);

// What a DC draws on and with, copied out of the table.
struct DcTools {
    std::shared_ptr<GdiPixels> pixels;
    GdiPen pen;
    GdiBrush brush;
    GdiFont font;
    COLORREF textColor = 0;
    COLORREF backgroundColor = 0;
    int backgroundMode = 0;
};
std::optional<DcTools> ToolsOf(HDC dc);

// The window's surface at its current client size (WindowPainting.cpp); null
// for a window that is gone or another application's.
std::shared_ptr<GdiPixels> WindowSurface(HWND window);

// Opaque premultiplied ARGB of a COLORREF.
inline std::uint32_t OpaqueArgb(COLORREF color)
{
    return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(color)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
}

} // namespace Platform::GdiDetail
