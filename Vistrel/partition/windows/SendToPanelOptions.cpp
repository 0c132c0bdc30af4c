/*
 * Lays out the screens' slots for the send-to panel's built-in look and follows a dragged window
 * over them. The free functions hold the rectangle and point rules, and the SendToPanel members
 * feed them with slots, thumbnail records and feature flags. Layout has to run first, because it
 * fills slots_, frames_ and workAreas_, which the tracking and placing members read. Tracking
 * turns a cursor point into a strip or span code and the code into a target rectangle, from which
 * the highlight and the preview message follow.
 */
#include "Vistrel/partition/windows/SendToPanelOptions.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/IDesktopPartition.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/partition/dispatch/PartitionMessageQueue.h"
#include "Vistrel/partition/dispatch/PartitionMessages.h"
#include "Vistrel/partition/IDPCustimization.h"
#include "Vistrel/partition/layout/LayoutTypes.h"
#include "Vistrel/partition/layout/MonitorWorkArea.h"
#include "Vistrel/partition/layout/PartitionCell.h"
#include "Vistrel/partition/layout/RectMath.h"
#include "Vistrel/partition/layout/SpanHitTest.h"
#include "Vistrel/partition/PartitionFeatures.h"
#include "Vistrel/partition/WindowChecks.h"
#include "Vistrel/partition/windows/DPThumbnail.h"
#include "Vistrel/partition/windows/PartitionImages.h"
#include "Vistrel/partition/windows/SendToPanel.h"

#include "Platform/core/Text.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/display/DisplaySettings.h"
#include "Platform/gdiplus/GdiplusDrawing.h"

#include <algorithm>

namespace Lumira {

namespace {

// The space between two slots is the pitch less the slot width, 284 - 268 = 16, and the panel
// height of 220 leaves 32 above and below a slot.
constexpr LONG kDefaultSlotLeft = 32;
constexpr LONG kDefaultSlotTop = 32;
constexpr LONG kDefaultSlotWidth = 268;
constexpr LONG kDefaultSlotHeight = 156;
// The band starts 7 outside the slot and is 15 wide, so it reaches 8 into the slot, the same
// distance as FrameSlotInset. Two neighbouring frames take 14 of the 16 pixels between slots,
// which keeps them apart.
constexpr LONG kFrameGrowth = 7;
constexpr LONG kFrameBand = 15;
constexpr LONG kWorkAreaTopGap = 8;
constexpr LONG kThumbnailLeftGap = 60;
// Growing by half the band width centres the strip on the cell's edge, 5 pixels outside and 5
// inside, so it overlaps both the cell and an adjoining neighbour.
constexpr LONG kBandGrowth = 5;
constexpr LONG kBandWidth = 10;
// Cells that a band strip touches by this much or less are not its neighbours.
constexpr LONG kMinOverlap = 2;

std::uint64_t BitsOf(HWND window)
{
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window));
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

} // namespace

// Without a customisation the defaults of PanelLook stand unchanged.
PanelLook PanelLookOf(IDPCustimization* customisation)
{
    PanelLook look;
    if (customisation == nullptr) {
        return look;
    }
    look.border = customisation->GetBorderWidth();
    look.padding = customisation->GetPadding();
    look.margin = customisation->GetMargin();
    look.alpha = customisation->GetPanelAlpha();
    // When no item size is given, the padding is added once to each built-in dimension: a padding
    // of 10 gives 278 by 166.
    if (!customisation->GetItemSize(look.itemWidth, look.itemHeight)) {
        look.itemWidth = look.padding + 268;
        look.itemHeight = look.padding + 156;
    }
    return look;
}

// Expects an order that is already sorted and keeps it so. A place equal to an existing one goes
// behind it. With places at x = 0 and 1920, a screen at x = -1280 goes to the front and so gets
// the leftmost slot.
void InsertByPosition(std::vector<ScreenPlace>& order, const ScreenPlace& place)
{
    const auto after = std::find_if(order.begin(), order.end(), [&place](const ScreenPlace& other) {
        return other.x > place.x || (other.x == place.x && other.y > place.y);
    });
    order.insert(after, place);
}

// Position 1 gives left = 284 + 32 = 316 and right = 584, with top 32 and bottom 188 as for every
// position.
RECT DefaultSlotRect(std::size_t position)
{
    const auto left = static_cast<LONG>(position) * DefaultSlotPitch + kDefaultSlotLeft;
    return RECT{left, kDefaultSlotTop, left + kDefaultSlotWidth, kDefaultSlotTop + kDefaultSlotHeight};
}

// Only screens in the default grid can be left out. The match is a case-sensitive substring
// search, and the two maker strings of the last test are both needed because neither contains the
// other.
bool IsScreenLeftOut(std::uint32_t flags, std::int32_t layoutType, std::string_view manufacturer)
{
    if (layoutType != LayoutTypes::DefaultGrid) {
        return false;
    }
    if ((flags & PartitionFeature::BenQLine) != 0 && Contains(manufacturer, "BenQ")) {
        return true;
    }
    return PartitionFeature::Has(flags, PartitionFeature::AsusLine) && (Contains(manufacturer, "AUS") || Contains(manufacturer, "ASUS"));
}

BYTE SeparatorAlpha(std::uint32_t flags, std::uint32_t screenFlags)
{
    // The screen's own flag wins over the general one, so a single screen can keep its softer
    // separators.
    const bool opaque = (flags & PartitionFeature::OpaqueSeparators) != 0 && (screenFlags & PartitionFeature::SoftSeparators) == 0;
    return opaque ? 255 : 235;
}

// The first slot {32, 32, 300, 188} gets the frame {25, 25, 307, 195}.
ScreenFrame FrameAroundSlot(const RECT& slot)
{
    return ScreenFrame{RECT{slot.left - kFrameGrowth, slot.top - kFrameGrowth, slot.right + kFrameGrowth,
                            slot.bottom + kFrameGrowth},
                       kFrameBand};
}

// The picture's frame is set equal to its rectangle, so the strips are measured from the outer
// edge of the frame. The code is read from lastBorder, which counts only when the hit test reports
// a border; otherwise the answer is 0, which the callers compare with CellParts::Whole.
std::int32_t FrameBandAt(const ScreenFrame& frame, POINT point)
{
    // The border-strip half of the span hit test answers the band.
    ScreenPicture picture;
    picture.rect = frame.rect;
    picture.frameX = frame.rect.left;
    picture.frameY = frame.rect.top;
    picture.frameWidth = frame.rect.right - frame.rect.left;
    picture.frameHeight = frame.rect.bottom - frame.rect.top;
    picture.border = frame.band;
    if (SpanHitTest(picture, point, true) != Spans::Border) {
        return 0;
    }
    return picture.lastBorder;
}

// The first slot {32, 32, 300, 188} shrinks to {40, 40, 292, 180}, with its middle at x = 166 and
// y = 110, so the left half is {40, 40, 166, 180}. The bottom strip has no target here and falls
// to the default; TrackFramesLocked turns it away before calling.
RECT FrameTarget(const RECT& slot, std::int32_t code)
{
    const RECT s{slot.left + FrameSlotInset, slot.top + FrameSlotInset, slot.right - FrameSlotInset,
                 slot.bottom - FrameSlotInset};
    const LONG xm = s.left + (s.right - s.left) / 2;
    const LONG ym = s.top + (s.bottom - s.top) / 2;
    // The top strip takes the whole screen.
    switch (code) {
    case CellParts::TopHalf: return s;
    case CellParts::LeftHalf: return RECT{s.left, s.top, xm, s.bottom};
    case CellParts::RightHalf: return RECT{xm, s.top, s.right, s.bottom};
    case CellParts::TopLeft: return RECT{s.left, s.top, xm, ym};
    case CellParts::TopRight: return RECT{xm, s.top, s.right, ym};
    case CellParts::BottomLeft: return RECT{s.left, ym, xm, s.bottom};
    case CellParts::BottomRight: return RECT{xm, ym, s.right, s.bottom};
    default: return RECT{0, 0, -1, -1};
    }
}

ScreenFrame BandAroundCell(const RECT& cell)
{
    return ScreenFrame{RECT{cell.left - kBandGrowth, cell.top - kBandGrowth, cell.right + kBandGrowth,
                            cell.bottom + kBandGrowth},
                       kBandWidth};
}

// For a cell {100, 0, 200, 100} the band is {95, -5, 205, 105}, and its right side without corners
// is {195, 5, 205, 95}. A corner code gives a 10 by 10 square, which can reach the cells that meet
// at that corner.
RECT BandStrip(const ScreenFrame& band, std::int32_t code)
{
    const RECT& r = band.rect;
    const LONG c = band.band;
    switch (code) {
    // Sides without their corners, so a side reaches only the cells beyond it.
    case CellParts::TopHalf: return RECT{r.left + c, r.top, r.right - c, r.top + c};
    case CellParts::BottomHalf: return RECT{r.left + c, r.bottom - c, r.right - c, r.bottom};
    case CellParts::LeftHalf: return RECT{r.left, r.top + c, r.left + c, r.bottom - c};
    case CellParts::RightHalf: return RECT{r.right - c, r.top + c, r.right, r.bottom - c};
    case CellParts::TopLeft: return RECT{r.left, r.top, r.left + c, r.top + c};
    case CellParts::TopRight: return RECT{r.right - c, r.top, r.right, r.top + c};
    case CellParts::BottomLeft: return RECT{r.left, r.bottom - c, r.left + c, r.bottom};
    case CellParts::BottomRight: return RECT{r.right - c, r.bottom - c, r.right, r.bottom};
    default: return RECT{0, 0, -1, -1};
    }
}

std::pair<RECT, int> CellsAcross(const std::vector<RECT>& cells, const RECT& strip)
{
    RECT spanned{0, 0, -1, -1};
    int count = 0;
    for (const RECT& cell : cells) {
        // The overlap on an axis is the smaller far edge less the larger near edge. It is zero
        // where rectangles merely touch, negative where they lie apart, and never positive for an
        // empty cell.
        const LONG across = std::min(cell.right, strip.right) - std::max(cell.left, strip.left);
        const LONG down = std::min(cell.bottom, strip.bottom) - std::max(cell.top, strip.top);
        if (across <= kMinOverlap || down <= kMinOverlap) {
            continue;
        }
        // The first match replaces the start value instead of being merged with it, since a union
        // with {0, 0, -1, -1} would pull the left and top edges to 0.
        if (count++ == 0) {
            spanned = cell;
            continue;
        }
        spanned.left = std::min(spanned.left, cell.left);
        spanned.top = std::min(spanned.top, cell.top);
        spanned.right = std::max(spanned.right, cell.right);
        spanned.bottom = std::max(spanned.bottom, cell.bottom);
    }
    return {spanned, count};
}

// The code under the cursor at entry is kept as pending, so the whole cell stays chosen until the
// cursor moves on to another part. Entering with Outside leaves no span chosen.
void SpanChoiceState::Enter(std::int32_t code)
{
    Reset();
    if (code == Spans::Outside) {
        return;
    }
    // The first code selects the whole cell.
    span_ = 0;
    pending_ = code;
}

// The entry code has no effect for as long as it repeats. If the cursor came in over the border,
// the first part it reaches, unless that is the middle, merely becomes the new pending code; the
// whole cell stays chosen until a further part is reached. Once a code has been taken, pending_ is
// -1 and later codes apply at once.
bool SpanChoiceState::Next(std::int32_t code)
{
    if (code == Spans::Outside) {
        // Compared before the reset, so that leaving reports a change only if a span was chosen.
        const bool changed = span_ != -1;
        Reset();
        return changed;
    }
    if (code == pending_) {
        return false;
    }
    if (pending_ == Spans::Border && code != Spans::Middle) {
        pending_ = code;
        return false;
    }
    const std::int32_t old = span_;
    span_ = code;
    pending_ = -1;
    return span_ != old;
}

void SpanChoiceState::Reset()
{
    pending_ = -1;
    span_ = -1;
}

// For a work area from 1920 to 3840 and a panel 616 wide, x = 2880 - 308 = 2572.
POINT PlaceOverWorkAreaPoint(const RECT& workArea, LONG panelWidth)
{
    return POINT{(workArea.left + workArea.right) / 2 - panelWidth / 2, workArea.top + kWorkAreaTopGap};
}

// SendToPanel's options.

void SendToPanel::LayoutScreensDefaultLocked()
{
    frames_.clear();
    screenOrder_.clear();
    slots_.Clear();
    workAreas_.Clear();
    std::vector<DisplayInfo> screens;
    if (displays_ == nullptr || !displays_->GetScreens(screens)) {
        screens.clear();
    }
    std::map<std::uint32_t, std::string> makers;
    for (const DisplayInfo& screen : screens) {
        Platform::DEVMODEW mode;
        const std::u16string device = Platform::Utf8ToUtf16(screen.adapterDeviceName);
        // A screen without a current display mode has no desktop position to sort by, so it gets
        // neither a place nor a slot and does not widen the panel.
        if (!Platform::EnumDisplaySettingsW(device.c_str(), Platform::ENUM_CURRENT_SETTINGS, &mode)) {
            continue;
        }
        const std::uint32_t number = displays_->GetScreenNumber(screen.displayId);
        InsertByPosition(screenOrder_, ScreenPlace{number, mode.dmPosition.x, mode.dmPosition.y,
                                                   static_cast<LONG>(mode.dmPelsWidth),
                                                   static_cast<LONG>(mode.dmPelsHeight)});
        makers[number] = screen.manufacturer;
    }
    // Counts the screens that are left out below as well. Two screens give a width of 2 * 284 + 48
    // = 616.
    screenCount_ = static_cast<std::int32_t>(screenOrder_.size());
    panelWidth_ = screenCount_ * DefaultSlotPitch + DefaultPanelExtraWidth;
    panelHeight_ = DefaultPanelHeight;
    const std::uint32_t flags = Flags();
    for (std::size_t e = 0; e < screenOrder_.size(); ++e) {
        const std::uint32_t screen = screenOrder_[e].screen;
        PanelSlot slot{LayoutTypeOf(screen), DefaultSlotRect(e)};
        // The slot position comes from the index in the full order, so a screen left out leaves
        // its space empty and the others keep their places.
        if (IsScreenLeftOut(flags, slot.layoutType, makers[screen])) {
            continue;
        }
        (void)slots_.Set(screen, slot);
        if ((flags & PartitionFeature::ScreenFrames) != 0) {
            frames_[screen] = FrameAroundSlot(slot.rect);
        }
        Platform::MONITORINFOEXA info;
        if ((flags & PartitionFeature::PanelOverWorkArea) != 0 && GetDisplayMonitorInfo(displays_, screen, info)) {
            (void)workAreas_.Set(screen, info.rcWork);
        }
    }
}

// Returns null only when the bitmap cannot be made. A failure to get the drawing context or to
// load the background still yields a bitmap, with those parts undrawn.
PanelBitmap SendToPanel::DrawDefaultPicture(std::uint32_t screen, int width, int height)
{
    namespace Gp = Platform::Gdiplus;
    PanelBitmap bitmap = MakePanelBitmap(width, height);
    if (!bitmap) {
        return nullptr;
    }
    Gp::GpGraphics* graphics = nullptr;
    if (Gp::GdipGetImageGraphicsContext(bitmap.get(), &graphics) != Gp::Ok) {
        return bitmap;
    }
    auto* storage = dynamic_cast<IStorage*>(GetProduct());
    const std::string path = ResolvePartitionImage(storage, DefaultPictureFile);
    Gp::GpBitmap* background = nullptr;
    if (!path.empty() &&
        Gp::GdipCreateBitmapFromFile(Platform::Utf8ToUtf16(path).c_str(), &background) == Gp::Ok) {
        (void)Gp::GdipDrawImageRectI(graphics, background, 0, 0, width, height);
        Gp::GdipDisposeImage(background);
    }
    DisplayInfo info;
    if (displays_ != nullptr && displays_->GetScreenInfoByNumber(screen, info)) {
        DrawScreenDescription(graphics, info.monitorName, width, height);
    }
    // The context draws into the bitmap, so it is deleted before the bitmap is handed to the
    // caller.
    Gp::GdipDeleteGraphics(graphics);
    return bitmap;
}

// The result tells whether a window is being dragged, not whether the panel moved: it is also true
// when the cursor lies in none of the recorded work areas.
bool SendToPanel::PlaceOverWorkAreaAt(POINT cursor)
{
    if (draggedWindow_.load() == nullptr) {
        return false;
    }
    HWND panel = panelWindow_.load();
    const LONG w = panelWidth_.load();
    const LONG h = panelHeight_.load();
    for (const auto& [screen, area] : workAreas_.Copy()) {
        (void)screen;
        if (!RectHolds(area, cursor)) {
            continue;
        }
        const POINT at = PlaceOverWorkAreaPoint(area, w);
        RECT now{};
        // A hidden panel that already has this place and size is left as it is; in every other
        // case it is moved and redrawn.
        if (panel != nullptr && Platform::GetWindowRect(panel, &now) && now.left == at.x && now.top == at.y &&
            now.right - now.left == w && now.bottom - now.top == h && !Platform::IsWindowVisible(panel)) {
            DebugPrintW("place ui on top: x = %d, y=%d\n", static_cast<int>(at.x), static_cast<int>(at.y));
        } else if (panel != nullptr) {
            (void)Platform::SetWindowPos(panel, HWND_TOPMOST, at.x, at.y, w, h, 0);
            Redraw();
        }
        break;
    }
    return true;
}

void SendToPanel::PlaceOverWorkArea(POINT cursor)
{
    (void)PlaceOverWorkAreaAt(cursor);
    // Comes after the panel has been placed, because the thumbnail takes its position from the
    // panel's window rectangle.
    PlaceThumbnailWindow();
}

void SendToPanel::MakeThumbnailWindow() { (void)DPThumbnail::Create(); }

void SendToPanel::ShowThumbnailWindow(bool show)
{
    if ((Flags() & PartitionFeature::ThumbnailWindow) == 0) {
        return;
    }
    if (HWND window = DPThumbnail::Window()) {
        (void)Platform::ShowWindow(window, show ? SW_SHOWNOACTIVATE : SW_HIDE);
    }
}

// The thumbnail takes its size from the slot of screen 1. With a border of 8, no padding and a
// slot of 268 by 156, the inset is 8 and the size 252 by 140, starting 68 right of the panel's
// left edge. Passing the panel as the window to insert after puts the thumbnail directly behind
// it.
void SendToPanel::PlaceThumbnailWindow()
{
    if ((Flags() & PartitionFeature::ThumbnailWindow) == 0) {
        return;
    }
    HWND panel = panelWindow_.load();
    HWND window = DPThumbnail::Window();
    const std::shared_ptr<DPThumbnail> thumbnail = DPThumbnail::Current();
    RECT r{};
    if (panel == nullptr || window == nullptr || thumbnail == nullptr || !Platform::GetWindowRect(panel, &r)) {
        return;
    }
    const PanelLook look = Look();
    const LONG inset = look.border + look.padding;
    PanelSlot first;
    (void)slots_.Get(1, first);
    const LONG width = (first.rect.right - first.rect.left) - 2 * inset;
    const LONG height = (first.rect.bottom - first.rect.top) - 2 * inset;
    (void)Platform::SetWindowPos(window, panel, r.left + inset + kThumbnailLeftGap, r.top + inset,
                                 std::max<LONG>(width, 0), std::max<LONG>(height, 0), SWP_NOACTIVATE);
    thumbnail->ShowClientOf(draggedWindow_.load());
}

// Expects a point in panel client coordinates, as the slots are. The first frame with a strip
// under the point decides; true means that the drop target is set and a preview queued.
bool SendToPanel::TrackFramesLocked(POINT client)
{
    for (const auto& [screen, frame] : frames_) {
        const std::int32_t code = FrameBandAt(frame, client);
        if (code == CellParts::Whole) {
            continue;
        }
        if (code == CellParts::BottomHalf) {
            return false; // the bottom strip: the cells below decide
        }
        PanelSlot slot;
        if (!slots_.Get(screen, slot)) {
            return false;
        }
        const RECT target = FrameTarget(slot.rect, code);
        SetHighlightLocked(target);
        highlightVisible_ = true;
        dropState_.frameDropRect = target;
        dropState_.screen = screen;
        RedrawLocked();
        // ZoneFraction turns the panel rectangle into a fraction for the screen, and
        // ReleaseToMessage gives up the unique_ptr's hold so that the queued message carries the
        // object.
        auto where = std::make_unique<FractionRect>(ZoneFraction(screen, target));
        outbox_.push_back(
            {DP_MSG_PREVIEW_RECT, BitsOf(draggedWindow_.load()), ReleaseToMessage(std::move(where)), 0});
        return true;
    }
    return false;
}

// Offers the union of the hovered cell and the neighbours beyond the strip under the cursor. It
// works on the cell in hoverCell_, so that has to be up to date before the call.
bool SendToPanel::TrackCellBandLocked(POINT client)
{
    const std::uint32_t hover = hoverCell_.load();
    const std::uint32_t screen = PackedDisplay(hover);
    PanelSlot slot;
    PanelThumbnail record;
    const auto number = static_cast<std::int32_t>(PackedCellNumber(hover));
    // Entry 0 is not a real cell, so numbers start at 1. The upper bound uses the smaller of the
    // record's count and MaxEntries, which keeps the index into rects in range.
    if (hover == 0 || !slots_.Get(screen, slot) || !GetThumbnailRecordLocked(screen, record) || number < 1 ||
        number >= std::min(record.count, PanelThumbnail::MaxEntries)) {
        return false;
    }
    // Thumbnail-local, as the cells are.
    const POINT local{client.x - slot.rect.left, client.y - slot.rect.top};
    const ScreenFrame band = BandAroundCell(record.rects[static_cast<std::size_t>(number)]);
    const std::int32_t code = FrameBandAt(band, local);
    if (code == CellParts::Whole) {
        return false;
    }
    auto [spanned, count] = CellsAcross(ThumbnailCellRects(record), BandStrip(band, code));
    // The strip also overlaps the hovered cell itself, so a count of 1 means that there is no
    // neighbour to join.
    if (count < 2) {
        return false;
    }
    // Back from thumbnail coordinates to panel coordinates, which the highlight, the drop state
    // and ZoneFraction work in.
    spanned.left += slot.rect.left;
    spanned.right += slot.rect.left;
    spanned.top += slot.rect.top;
    spanned.bottom += slot.rect.top;
    SetHighlightLocked(spanned);
    highlightVisible_ = true;
    dropState_.dropRect = spanned;
    dropState_.screen = screen;
    RedrawLocked();
    auto where = std::make_unique<FractionRect>(ZoneFraction(screen, spanned));
    outbox_.push_back({DP_MSG_PREVIEW_RECT, BitsOf(draggedWindow_.load()), ReleaseToMessage(std::move(where)), 0});
    return true;
}

void SendToPanel::TrackSpanLocked(std::uint32_t hit, const RECT& cellInPanel, POINT client)
{
    ScreenPicture picture;
    picture.rect = cellInPanel;
    const std::int32_t code = SpanHitTest(picture, client, false);
    // The first point in a new cell just starts the choice; the highlight is not touched until a
    // later point changes the span.
    if (spanCell_ != hit) {
        spanCell_ = hit;
        spanChoice_.Enter(code);
        span_ = spanChoice_.Span();
        return;
    }
    if (!spanChoice_.Next(code)) {
        return;
    }
    span_ = spanChoice_.Span();
    // The cursor has left the cell's parts, so the highlight goes and no preview is posted.
    if (span_ == -1) {
        highlightVisible_ = false;
        RedrawLocked();
        return;
    }
    RECT part = cellInPanel;
    (void)WindowChecks::SplitRect(span_, part);
    SetHighlightLocked(part);
    highlightVisible_ = true;
    RedrawLocked();
    PostPreviewLocked(PackCell(static_cast<std::uint32_t>(span_), PackedDisplay(hit), PackedCellNumber(hit)));
}

} // namespace Lumira
