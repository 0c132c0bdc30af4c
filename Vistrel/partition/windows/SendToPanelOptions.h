// What the send-to panel does under the partition plug-in's optional feature
// bits (PartitionFeatures.h), and its built-in look for a plug-in without
// IDPCustimization. This product's word sets none of the optional bits; other
// product lines do. Pure rules here; the SendToPanel members that use them
// (SendToPanel.h) are defined beside them.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace Lumira {

class IDPCustimization;

// Sizes and alpha of the panel, from the customisation or built in.
struct PanelLook {
    std::int32_t border = 8;
    std::int32_t padding = 0;
    std::int32_t margin = 32;
    BYTE alpha = 192;
    std::int32_t itemWidth = 268;
    std::int32_t itemHeight = 156;
};
PanelLook PanelLookOf(IDPCustimization* customisation);

// Built-in look: slots side by side, in the order of the screens' positions.
inline constexpr std::int32_t DefaultSlotPitch = 284;
inline constexpr std::int32_t DefaultPanelHeight = 220;
inline constexpr std::int32_t DefaultPanelExtraWidth = 48;
inline constexpr const char* DefaultPictureFile = "deskpart_popup_off.bmp";

struct ScreenPlace {
    std::uint32_t screen = 0;
    LONG x = 0;
    LONG y = 0;
    LONG width = 0;
    LONG height = 0;
};
// Inserted before the first place with a larger x, or the same x and a larger y.
void InsertByPosition(std::vector<ScreenPlace>& order, const ScreenPlace& place);
// The slot rectangle of the screen at `position` (from 0) in that order.
RECT DefaultSlotRect(std::size_t position);

// Whether a screen of this layout type and manufacturer gets no slot.
bool IsScreenLeftOut(std::uint32_t flags, std::int32_t layoutType, std::string_view manufacturer);

// Alpha of a screen's separators: opaque only under bit 15 without the
// screen's bit 13.
BYTE SeparatorAlpha(std::uint32_t flags, std::uint32_t screenFlags);

// A screen frame around a slot, with the width of its edge bands.
struct ScreenFrame {
    RECT rect;
    LONG band = 0;
};
ScreenFrame FrameAroundSlot(const RECT& slot);
// The edge or corner band of the frame under the point (1-8), 0 for none.
std::int32_t FrameBandAt(const ScreenFrame& frame, POINT point);
// The part of the slot (shrunk by 8 on each side) that a frame code names:
// 1 whole, 3 and 4 the left and right halves, 5-8 the quarters; a rectangle
// whose right is below its left for any other code.
RECT FrameTarget(const RECT& slot, std::int32_t code);
inline constexpr LONG FrameSlotInset = 8;

// The band around a hovered cell (bit 4): the cell grown by 5 on each side,
// with 10-pixel edge bands.
ScreenFrame BandAroundCell(const RECT& cell);
// The part of the band under the point (1-8, as FrameBandAt), cut from the
// band rectangle, sides without the corner squares; a rectangle whose right
// is below its left for 0.
RECT BandStrip(const ScreenFrame& band, std::int32_t code);
// The union of the cells that overlap the strip by more than 2 pixels on both
// axes, and how many did; entry 0 of `cells` (the placeholder) is skipped.
std::pair<RECT, int> CellsAcross(const std::vector<RECT>& cells, const RECT& strip);

// The span choice within one hovered cell: codes of the span hit test come in,
// the chosen span (-1 none) comes out.
class SpanChoiceState {
public:
    // A code of a new cell.
    void Enter(std::int32_t code);
    // The next code within the cell; true when the span changed.
    bool Next(std::int32_t code);
    void Reset();
    std::int32_t Span() const { return span_; }

private:
    std::int32_t pending_ = -1;
    std::int32_t span_ = -1;
};

// Where the panel stands over a work area: centred, 8 pixels below its top.
POINT PlaceOverWorkAreaPoint(const RECT& workArea, LONG panelWidth);

} // namespace Lumira
