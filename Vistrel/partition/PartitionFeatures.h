// The partition plug-in's feature word (IDesktopPartition::GetFeatureFlags,
// and GetFeatureFlagsFor for one screen): each bit switches an optional
// behaviour of the partition windows, and is named here once. A few bits
// switch two things at once, in two places; both belong to the bit, and its
// comment lists them. Bits marked "per screen" are read through
// GetFeatureFlagsFor; the others through GetFeatureFlags (screen 0).
#pragma once

#include <cstdint>

namespace Lumira::PartitionFeature {

// Send-to panel: a half or quarter of the hovered cell can be chosen.
inline constexpr std::uint32_t SpanChoice = 0x1;
// Window tracker: a chosen half or quarter is dropped as a cell of its own.
inline constexpr std::uint32_t SpanCells = 0x2;
// Send-to panel: it follows the cursor while the window is dragged.
inline constexpr std::uint32_t FollowCursor = 0x4;
// Send-to panel: a drop on a screen frame's edge or corner band takes that
// half or quarter of the screen.
inline constexpr std::uint32_t ScreenFrames = 0x8;
// Border bands: the span hit test answers a picture's border strips first,
// and the send-to panel's hovered cell gets a band that drops across the
// neighbouring cells.
inline constexpr std::uint32_t CellBand = 0x10;
// Send-to panel: it stays where it was shown and hides when the cursor goes
// far from it.
inline constexpr std::uint32_t FixedPanel = 0x20;
// Per screen: the screen's layout is locked. The grid editor refuses its
// clicks, the snap toolbar's remove and erase-all buttons are disabled, the
// send-to panel offers only its cell 1, and its thumbnail fills the cells of
// a three-cell layout.
inline constexpr std::uint32_t ScreenLocked = 0x40;
// Send-to panel: placed over the work area under the cursor (by the panel
// while it follows, and by the tracker when the menu button opens it).
inline constexpr std::uint32_t PanelOverWorkArea = 0x80;
// The current screen: grids asked for display 0 open on the current display,
// and the editor's start hint centres the pointer on the screen it starts on.
inline constexpr std::uint32_t CurrentScreen = 0x100;
// Grid windows take raw touch input, and the editor leaves gestures to the
// default window procedure.
inline constexpr std::uint32_t RawTouch = 0x200;
// A live thumbnail of the dragged window beside the send-to panel.
inline constexpr std::uint32_t ThumbnailWindow = 0x400;
// Windows keep their own size: snapped windows are centred in the cell, and
// the preview shows the window's size centred in the work area.
inline constexpr std::uint32_t KeepWindowSize = 0x800;
// The grid editor refuses every click.
inline constexpr std::uint32_t EditingOff = 0x1000;
// Per screen: the send-to panel's cell separators are drawn at alpha 235.
inline constexpr std::uint32_t SoftSeparators = 0x2000;
// The BenQ line: the send-to panel leaves out "BenQ" screens of layout type
// 10, and a window smaller than its own minimum track size is fitted to a
// minimum of 100 x 100 instead.
inline constexpr std::uint32_t BenQLine = 0x4000;
// Send-to panel: opaque cell separators (unless SoftSeparators for the screen).
inline constexpr std::uint32_t OpaqueSeparators = 0x8000;
// Only together with OpaqueSeparators (AsusLine below).
inline constexpr std::uint32_t AsusMonitors = 0x10000;
// Both bits: grids only on "AUS"/"ASUS" monitors, and the send-to panel leaves
// out such screens of layout type 10.
inline constexpr std::uint32_t AsusLine = OpaqueSeparators | AsusMonitors;

// The words of the two product lines.
inline constexpr std::uint32_t BasePlugin = SpanChoice | SpanCells | FollowCursor | ScreenFrames | CellBand;
inline constexpr std::uint32_t ProductVariant = FollowCursor | OpaqueSeparators;

// True when the word carries every bit of `bits`.
constexpr bool Has(std::uint32_t word, std::uint32_t bits) { return (word & bits) == bits; }

} // namespace Lumira::PartitionFeature
