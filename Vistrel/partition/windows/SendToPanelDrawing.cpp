/*
 * Turns cell fractions and screen slots into thumbnail pictures and puts them, with the hover
 * highlight, on the panel window. BuildThumbnailRecordLocked computes a screen's cell rectangles
 * and draws its picture; SceneLocked later gathers the stored pictures and the highlight, and
 * ComposePanel flattens them into one bitmap. That bitmap reaches the window through
 * PresentLayered or, on a paint message, through PaintPanel. Storing a record or a highlight
 * therefore changes nothing on screen until one of those two runs. The ...Locked members expect
 * panelLock_ to be held already, while the free helpers touch no panel state and need no lock.
 */
#include "Vistrel/partition/windows/SendToPanelDrawing.h"

#include "Vistrel/core/features/IDesktopPartition.h"
#include "Vistrel/partition/IDPCustimization.h"
#include "Vistrel/partition/layout/CellGeometry.h"
#include "Vistrel/partition/layout/LayoutTypes.h"
#include "Vistrel/partition/PartitionFeatures.h"
#include "Vistrel/partition/windows/SendToPanel.h"

#include "Platform/core/Text.h"
#include "Platform/desktop/Painting.h"
#include "Platform/desktop/Window.h"
#include "Platform/display/GammaRamps.h"
#include "Platform/gdiplus/GdiplusDrawing.h"
#include "Platform/gdiplus/GdiplusGraphics.h"
#include "Platform/gdiplus/GdiplusLines.h"
#include "Platform/gdiplus/GdiplusText.h"
#include "Platform/gdiplus/GdiSurfaces.h"
#include "Platform/gdiplus/LayeredWindows.h"
#include "Platform/gdiplus/WindowPainting.h"

#include <algorithm>

namespace Lumira {

namespace Gp = Platform::Gdiplus;

namespace {

constexpr Gp::ARGB kSeparatorWhite = 0x00FFFFFF;
constexpr Gp::REAL kSeparatorWidth = 3.0f;
constexpr Gp::REAL kSeparatorDashOffset = 5.0f;
constexpr Gp::ARGB kDescriptionColour = 0xFF141414;
constexpr Gp::REAL kDescriptionPoints = 12.0f;
constexpr COLORREF kLayeredKey = 0xFFFFFF;

// Graphics on a bitmap, deleted with the holder.
struct BitmapGraphics {
    // Declare the holder after the bitmap it draws on, so that its destructor deletes the graphics
    // while the bitmap still exists.
    explicit BitmapGraphics(Gp::GpBitmap* bitmap)
    {
        // A null bitmap or a failed call both end as a null `graphics`, the one thing callers test
        // before drawing and the destructor tests before deleting.
        if (bitmap == nullptr || Gp::GdipGetImageGraphicsContext(bitmap, &graphics) != Gp::Ok) {
            graphics = nullptr;
        }
    }
    ~BitmapGraphics()
    {
        if (graphics != nullptr) {
            Gp::GdipDeleteGraphics(graphics);
        }
    }
    // A copy would make two destructors delete the same graphics.
    BitmapGraphics(const BitmapGraphics&) = delete;
    BitmapGraphics& operator=(const BitmapGraphics&) = delete;
    Gp::GpGraphics* graphics = nullptr;
};

SIZE SizeOf(Gp::GpBitmap* bitmap)
{
    UINT w = 0;
    UINT h = 0;
    if (bitmap == nullptr || Gp::GdipGetImageWidth(bitmap, &w) != Gp::Ok ||
        Gp::GdipGetImageHeight(bitmap, &h) != Gp::Ok) {
        return SIZE{0, 0};
    }
    return SIZE{static_cast<LONG>(w), static_cast<LONG>(h)};
}

void DrawScene(Gp::GpGraphics* graphics, const PanelScene& scene)
{
    for (const PanelPicture& picture : scene.pictures) {
        if (picture.picture) {
            (void)Gp::GdipDrawImageRectI(graphics, picture.picture.get(), picture.slot.left, picture.slot.top,
                                         picture.slot.right - picture.slot.left,
                                         picture.slot.bottom - picture.slot.top);
        }
    }
    // Drawn last so that it lies over the thumbnails. Its colour has alpha 0xC0, 192 of 255, so
    // about a quarter of the picture beneath still shows through.
    if (scene.highlight) {
        (void)Gp::GdipDrawImageI(graphics, scene.highlight.get(), scene.highlightAt.x, scene.highlightAt.y);
    }
}

void OffsetBy(RECT& rect, LONG dx, LONG dy)
{
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
}

} // namespace

PanelBitmap MakePanelBitmap(int width, int height)
{
    if (width < 1 || height < 1) {
        return nullptr;
    }
    Gp::GpBitmap* bitmap = nullptr;
    if (Gp::GdipCreateBitmapFromScan0(width, height, &bitmap) != Gp::Ok || bitmap == nullptr) {
        return nullptr;
    }
    // The deleter calls into GDI+, so the last holder must let go before GDI+ is shut down.
    return PanelBitmap(bitmap, [](Gp::GpBitmap* b) { Gp::GdipDisposeImage(b); });
}

PanelThumbnail ThumbnailCells(const RECT& slot, int inset, const DPRects& fractions)
{
    PanelThumbnail record;
    // Entry 0 never holds a cell: its width and height are -1, which SetHighlightLocked rejects as
    // a rectangle. Real cells start at entry 1.
    record.rects[0] = RECT{0, 0, -1, -1};
    std::vector<RECT> pixels;
    // The cells are laid out from (0, 0) in the area left after the inset is taken off both sides,
    // then shifted by the inset below. A slot 200 wide with inset 10 gives an area 180 wide, which
    // ends up at 10 to 190 in the thumbnail.
    FractionsToRects(slot.right - slot.left - 2 * inset, slot.bottom - slot.top - 2 * inset, fractions, pixels, 0, 0);
    int taken = 0;
    for (RECT cell : pixels) {
        if (taken >= PanelThumbnail::MaxCells) {
            break;
        }
        OffsetBy(cell, inset, inset);
        // The increment comes before the store, so the first cell lands in entry 1 and the 99th in
        // entry 99, the last one the array has.
        record.rects[static_cast<std::size_t>(++taken)] = cell;
    }
    record.count = 1 + taken;
    return record;
}

std::vector<RECT> ThumbnailCellRects(const PanelThumbnail& record)
{
    // Clamping keeps both iterators inside the array whatever count the record carries. A count of
    // 4 yields entries 1, 2 and 3; a fresh record's count of 1 yields an empty list.
    const int count = std::clamp(record.count, 1, PanelThumbnail::MaxEntries);
    return std::vector<RECT>(record.rects.begin() + 1, record.rects.begin() + count);
}

void DrawCellSeparators(Gp::GpBitmap* bitmap, const std::vector<RECT>& cells, int border, int padding, BYTE alpha)
{
    const SIZE size = SizeOf(bitmap);
    BitmapGraphics on(bitmap);
    Gp::GpPen* pen = nullptr;
    if (on.graphics == nullptr ||
        Gp::GdipCreatePen1(static_cast<Gp::ARGB>(alpha) << 24 | kSeparatorWhite, kSeparatorWidth, Gp::UnitWorld,
                           &pen) != Gp::Ok) {
        return;
    }
    (void)Gp::GdipSetPenDashStyle(pen, Gp::DashStyleDash);
    (void)Gp::GdipSetPenDashOffset(pen, kSeparatorDashOffset);
    (void)Gp::GdipSetPenDashCap197819(pen, Gp::DashCapFlat);
    // This reduces to the width less one border and one padding, the right edge of the cell area.
    // With width 200, border 4 and padding 6 it is 190: a cell ending at 100 gets a line on its
    // right, while one ending at 189 or 190 does not, since a gap of one pixel still counts as
    // touching the edge.
    const LONG xEnd = (size.cx - 2 * border - 2 * padding) + border + padding;
    const LONG yEnd = (size.cy - 2 * border - 2 * padding) + border + padding;
    const std::size_t count = std::min<std::size_t>(cells.size(), PanelThumbnail::MaxCells);
    for (std::size_t i = 0; i < count; ++i) {
        const RECT& cell = cells[i];
        // Edges on the cell area's outer border get no line.
        if (yEnd - cell.bottom > 1) {
            (void)Gp::GdipDrawLineI(on.graphics, pen, cell.left, cell.bottom, cell.right, cell.bottom);
        }
        if (xEnd - cell.right > 1) {
            (void)Gp::GdipDrawLineI(on.graphics, pen, cell.right, cell.top, cell.right, cell.bottom);
        }
    }
    Gp::GdipDeletePen(pen);
}

void DrawScreenDescription(Gp::GpGraphics* graphics, const std::string& text, int width, int height)
{
    if (graphics == nullptr || text.empty()) {
        return;
    }
    Gp::GpFontFamily* family = nullptr;
    if (Gp::GdipCreateFontFamilyFromName(u"Arial", nullptr, &family) != Gp::Ok &&
        Gp::GdipGetGenericFontFamilySansSerif(&family) != Gp::Ok) {
        return;
    }
    Gp::GpFont* font = nullptr;
    Gp::GpStringFormat* format = nullptr;
    Gp::GpSolidFill* brush = nullptr;
    // The chain stops at the first failure and leaves the later pointers null, which is why the
    // clean-up below tests each of them. The family needs no test, because the function has
    // already returned if neither font family could be had.
    if (Gp::GdipCreateFont(family, kDescriptionPoints, Gp::FontStyleRegular, Gp::UnitPoint, &font) == Gp::Ok &&
        Gp::GdipCreateStringFormat(0, 0, &format) == Gp::Ok &&
        Gp::GdipCreateSolidFill(kDescriptionColour, &brush) == Gp::Ok) {
        (void)Gp::GdipSetStringFormatAlign(format, Gp::StringAlignmentCenter);
        // A band 20 high around the middle: for a height of 120 it runs from 50 to 70. Centring in
        // the string format acts horizontally, across the full width.
        const Gp::RectF layout{0, static_cast<Gp::REAL>(height / 2 - 10), static_cast<Gp::REAL>(width), 20};
        const std::u16string wide = Platform::Utf8ToUtf16(text);
        (void)Gp::GdipDrawString(graphics, wide.c_str(), static_cast<INT>(wide.size()), font, &layout, format, brush);
    }
    if (brush != nullptr) {
        Gp::GdipDeleteBrush(brush);
    }
    if (format != nullptr) {
        Gp::GdipDeleteStringFormat(format);
    }
    if (font != nullptr) {
        Gp::GdipDeleteFont(font);
    }
    Gp::GdipDeleteFontFamily(family);
}

PanelBitmap MakeHighlightBitmap(const RECT& rect)
{
    PanelBitmap bitmap = MakePanelBitmap(rect.right - rect.left, rect.bottom - rect.top);
    BitmapGraphics on(bitmap.get());
    // Clearing writes the colour with its alpha straight into the pixels instead of blending it,
    // so the bitmap keeps the highlight's translucency for the later composition.
    if (on.graphics != nullptr) {
        (void)Gp::GdipGraphicsClear(on.graphics, HighlightColour);
    }
    return bitmap;
}

PanelBitmap ComposePanel(int width, int height, const PanelScene& scene)
{
    PanelBitmap composed = MakePanelBitmap(width, height);
    BitmapGraphics on(composed.get());
    if (on.graphics != nullptr) {
        DrawScene(on.graphics, scene);
    }
    return composed;
}

bool PresentLayered(HWND window, const PanelBitmap& composed, BYTE alpha)
{
    HDC screen = Platform::GetDC(nullptr);
    HDC memory = Platform::CreateCompatibleDC(screen);
    if (memory == nullptr) {
        (void)Platform::ReleaseDC(nullptr, screen);
        return false;
    }
    // Made from the screen's DC, not the memory one: a new memory DC holds a 1 by 1 monochrome
    // bitmap, and a bitmap compatible with it would be monochrome too.
    HBITMAP canvas = Platform::CreateCompatibleBitmap(screen, Platform::GetDeviceCaps(screen, HORZRES),
                                                      Platform::GetDeviceCaps(screen, VERTRES));
    HGDIOBJ previous = canvas != nullptr ? Platform::SelectObject(memory, canvas) : nullptr;
    RECT client{};
    RECT placed{};
    (void)Platform::GetClientRect(window, &client);
    (void)Platform::GetWindowRect(window, &placed);
    const SIZE size{client.right - client.left, client.bottom - client.top};
    Gp::GpGraphics* graphics = nullptr;
    // The graphics must be deleted before the update below reads the memory DC, so that its
    // drawing has been flushed to the canvas.
    if (composed && Gp::GdipCreateFromHDC(memory, &graphics) == Gp::Ok) {
        (void)Gp::GdipDrawImageRectI(graphics, composed.get(), 0, 0, size.cx, size.cy);
        Gp::GdipDeleteGraphics(graphics);
    }
    // Passing the window's present corner makes the update replace the content without moving the
    // panel.
    const POINT position{placed.left, placed.top};
    const POINT source{0, 0};
    BLENDFUNCTION blend;
    blend.BlendOp = AC_SRC_OVER;
    // Multiplies with the alpha of the individual pixels: 255 leaves them as composed, 128 roughly
    // halves their opacity.
    blend.SourceConstantAlpha = alpha;
    blend.AlphaFormat = AC_SRC_ALPHA;
    // A refusal leaves the window as it was.
    const bool shown = Platform::UpdateLayeredWindow(window, nullptr, &position, &size, memory, &source, kLayeredKey,
                                                     &blend, ULW_ALPHA) != FALSE;
    // The canvas has to be deselected first, as GDI does not delete a bitmap that is still
    // selected into a DC.
    if (previous != nullptr) {
        (void)Platform::SelectObject(memory, previous);
    }
    if (canvas != nullptr) {
        (void)Platform::DeleteObject(canvas);
    }
    (void)Platform::DeleteDC(memory);
    (void)Platform::ReleaseDC(nullptr, screen);
    return shown;
}

// SendToPanel's drawing.

bool SendToPanel::GetThumbnailRecord(std::uint32_t screen, PanelThumbnail& record) const
{
    // The mutex is not recursive, so code that already holds the panel lock must call the
    // ...Locked form. The same goes for GetThumbnailPicture, which comes through here.
    std::lock_guard lock(panelLock_);
    return GetThumbnailRecordLocked(screen, record);
}

bool SendToPanel::GetThumbnailRecordLocked(std::uint32_t screen, PanelThumbnail& record) const
{
    return thumbnails_.Get(screen, record);
}

PanelBitmap SendToPanel::GetThumbnailPicture(std::uint32_t screen) const
{
    PanelThumbnail record;
    // The caller receives a share of the bitmap, so it stays valid even if the record is replaced
    // or released afterwards.
    return GetThumbnailRecord(screen, record) ? record.picture : nullptr;
}

bool SendToPanel::SetThumbnailRecord(std::uint32_t screen, PanelThumbnail record)
{
    // Only the map's own lock guards this, so it can be called with or without the panel lock.
    return thumbnails_.Set(screen, std::move(record));
}

void SendToPanel::ReleaseThumbnails()
{
    // Swapping keeps the map locked only for an exchange of contents. A scene gathered earlier
    // holds its own shares, so its bitmaps outlive this call.
    std::map<std::uint32_t, PanelThumbnail> released;
    thumbnails_.Locked([&released](std::map<std::uint32_t, PanelThumbnail>& items) { released.swap(items); });
    // The pictures go with `released`, outside the map's lock.
}

void SendToPanel::BuildThumbnailRecordLocked(std::uint32_t screen, const DPRects& cells, PanelThumbnail& record)
{
    PanelSlot slot;
    if (!slots_.Get(screen, slot)) {
        slot.rect = RECT{0, 0, 0, 0};
    }
    const PanelLook look = Look();
    // The inset must be the same border plus padding that DrawCellSeparators receives. If the two
    // differed, the outer cells would no longer meet its computed edge and could gain lines along
    // the rim.
    record = ThumbnailCells(slot.rect, look.border + look.padding, cells);
    record.picture = DrawThumbnailPictureLocked(screen, ThumbnailCellRects(record));
}

PanelBitmap SendToPanel::DrawThumbnailPictureLocked(std::uint32_t screen, const std::vector<RECT>& cells)
{
    PanelSlot slot;
    (void)slots_.Get(screen, slot);
    const int width = slot.rect.right - slot.rect.left;
    const int height = slot.rect.bottom - slot.rect.top;
    PanelBitmap picture;
    if (customisation_ != nullptr) {
        picture = MakePanelBitmap(width, height);
        if (picture) {
            // The target only borrows the bitmap; `picture` remains the owner throughout the call.
            // A screen without a slot has size 0 here, so no bitmap is made and nothing is drawn.
            ThumbnailBitmap target{picture.get(), Gp::Ok};
            customisation_->DrawThumbnail(screen, &target, cells);
        }
    } else {
        picture = DrawDefaultPicture(screen, width, height);
    }
    if (picture) {
        const PanelLook look = Look();
        // Drawn after the picture, whichever branch made it, so the lines lie on top of its
        // content.
        DrawCellSeparators(picture.get(), cells, look.border, look.padding,
                           SeparatorAlpha(Flags(), ScreenFlags(screen)));
    }
    return picture;
}

void SendToPanel::SetHighlight(const RECT& rect)
{
    std::lock_guard lock(panelLock_);
    SetHighlightLocked(rect);
}

void SendToPanel::SetHighlightLocked(const RECT& rect)
{
    // A negative size, such as the placeholder {0, 0, -1, -1}, leaves the previous highlight in
    // place. A zero size is accepted but produces a null bitmap, so SceneLocked then adds no
    // highlight.
    if (rect.right - rect.left < 0 || rect.bottom - rect.top < 0) {
        return;
    }
    highlightRect_ = rect;
    highlight_ = MakeHighlightBitmap(rect);
}

PanelScene SendToPanel::SceneLocked() const
{
    PanelScene scene;
    // With this feature bit set, screens whose layout type is DefaultGrid keep their slot and
    // record but are left out of the composed picture.
    const bool skipLeftOut = (Flags() & PartitionFeature::BenQLine) != 0;
    // Iterating over a copy means the slot map's lock is not held while the thumbnail map's lock
    // is taken. The map's key order makes lower screen numbers draw first.
    for (const auto& [screen, slot] : slots_.Copy()) {
        if (skipLeftOut && slot.layoutType == LayoutTypes::DefaultGrid) {
            continue;
        }
        PanelThumbnail record;
        if (GetThumbnailRecordLocked(screen, record) && record.picture) {
            scene.pictures.push_back({slot.rect, std::move(record.picture)});
        }
    }
    // Both conditions matter: the bitmap stays stored while the highlight is hidden, and a visible
    // highlight may have no bitmap if its rectangle was empty or GDI+ failed.
    if (highlightVisible_ && highlight_) {
        scene.highlight = highlight_;
        scene.highlightAt = POINT{highlightRect_.left, highlightRect_.top};
    }
    return scene;
}

void SendToPanel::UpdateLayered(BYTE alpha)
{
    HWND window = panelWindow_.load();
    if (window == nullptr) {
        return;
    }
    RECT client{};
    (void)Platform::GetClientRect(window, &client);
    PanelBitmap composed;
    {
        // The lock covers gathering and composing only. The finished bitmap belongs to this call
        // alone, so it can be presented after the lock is released without holding up other panel
        // work.
        std::lock_guard lock(panelLock_);
        composed = ComposePanel(client.right - client.left, client.bottom - client.top, SceneLocked());
    }
    (void)PresentLayered(window, composed, alpha);
}

// For callers already inside a locked step; calling UpdateLayered there would lock the same mutex
// twice. Here the lock stays held through the presentation as well.
void SendToPanel::UpdateLayeredLocked(BYTE alpha)
{
    HWND window = panelWindow_.load();
    if (window == nullptr) {
        return;
    }
    RECT client{};
    (void)Platform::GetClientRect(window, &client);
    (void)PresentLayered(window, ComposePanel(client.right - client.left, client.bottom - client.top, SceneLocked()),
                         alpha);
}

void SendToPanel::PaintPanel(HWND window)
{
    PAINTSTRUCT paint;
    // BeginPaint validates the update region, so it is needed even though the drawing goes through
    // a graphics made from the window; without it Windows would keep sending paint messages.
    HDC dc = Platform::BeginPaint(window, &paint);
    RECT client{};
    (void)Platform::GetClientRect(window, &client);
    Gp::GpGraphics* graphics = nullptr;
    if (Gp::GdipCreateFromHWND(window, &graphics) == Gp::Ok) {
        std::lock_guard lock(panelLock_);
        // Composing off screen first means the window receives one finished image, not thumbnails
        // appearing one after another.
        const PanelBitmap composed =
            ComposePanel(client.right - client.left, client.bottom - client.top, SceneLocked());
        if (composed) {
            (void)Gp::GdipDrawImageI(graphics, composed.get(), 0, 0);
        }
        Gp::GdipDeleteGraphics(graphics);
    }
    if (dc != nullptr) {
        (void)Platform::EndPaint(window, &paint);
    }
}

} // namespace Lumira
