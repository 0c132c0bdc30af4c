// The send-to panel's pictures: a screen's thumbnail record (its cells in
// thumbnail pixels and its picture), the dashed separators between the cells,
// the grey highlight over the hovered cell, and the composition of pictures
// and highlight that the layered panel window shows. The SendToPanel members
// that draw (SendToPanel.h) are defined beside these helpers.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/gdiplus/GdiplusImages.h"
#include "Vistrel/core/containers/DPRect.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Lumira {

// A GDI+ bitmap that disposes of itself with its last holder.
using PanelBitmap = std::shared_ptr<Platform::Gdiplus::GpBitmap>;

// A transparent 32-bit ARGB bitmap; null for a size below 1 or when GDI+ fails.
PanelBitmap MakePanelBitmap(int width, int height);

struct PanelThumbnail {
    static constexpr int MaxEntries = 100;
    static constexpr int MaxCells = MaxEntries - 1;
    // 1 + the number of cells; entry 0 is the placeholder {0, 0, -1, -1}.
    std::int32_t count = 1;
    std::array<RECT, MaxEntries> rects{};
    PanelBitmap picture;
};

// The cells of a screen's fractions inside a slot, shrunk by `inset` on every
// side, as thumbnail-local rectangles; at most 99 are taken.
PanelThumbnail ThumbnailCells(const RECT& slot, int inset, const DPRects& fractions);

// The cells' moved rectangles (entries 1 to count - 1).
std::vector<RECT> ThumbnailCellRects(const PanelThumbnail& record);

// White dashed lines (width 3, dash offset 5, flat caps) under and right of
// every cell that does not end on the cell area's outer edge.
void DrawCellSeparators(Platform::Gdiplus::GpBitmap* bitmap, const std::vector<RECT>& cells, int border, int padding,
                        BYTE alpha);

// The display's description centred across the picture's middle, Arial
// (or the sans-serif family) at 12 points in 0xFF141414.
void DrawScreenDescription(Platform::Gdiplus::GpGraphics* graphics, const std::string& text, int width, int height);

// A bitmap of the rectangle's size filled with the highlight grey; null for a
// rectangle without width or height.
PanelBitmap MakeHighlightBitmap(const RECT& rect);
inline constexpr Platform::Gdiplus::ARGB HighlightColour = 0xC0B1B1B1;

// What one composition draws: each picture stretched into its slot, in the
// order given, then the highlight at its top-left, unscaled.
struct PanelPicture {
    RECT slot;
    PanelBitmap picture;
};
struct PanelScene {
    std::vector<PanelPicture> pictures;
    PanelBitmap highlight;
    POINT highlightAt{0, 0};
};
// The scene on a transparent bitmap of the panel's client size.
PanelBitmap ComposePanel(int width, int height, const PanelScene& scene);

// Hands the composed picture to the layered window at its current place, with
// the constant alpha over the picture's own; false when the window refused it.
bool PresentLayered(HWND window, const PanelBitmap& composed, BYTE alpha);

} // namespace Lumira
