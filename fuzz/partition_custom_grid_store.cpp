// A screen's custom grid written and read back: the first 16 bytes are the
// reference rectangle, every further whole 16 bytes a cell (four signed 32-bit
// fields, little-endian). The reader must give each cell's fractions of the
// reference, or refuse a reference of 99 pixels or less; the clean-up and the
// editing model then take the same cells, as they do a stored grid's.
#include "Vistrel/partition/data/CustomGridCleanUp.h"
#include "Vistrel/partition/data/CustomGridStore.h"
#include "Vistrel/partition/data/CustomGridsValue.h"
#include "Vistrel/partition/DPCustomGrid.h"
#include "Vistrel/partition/layout/CellGeometry.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

namespace {

using namespace Lumira;

// The model's edits scan every cell; a screen never holds more than this.
constexpr std::size_t ModelCells = 1024;

LONG Field(const std::uint8_t* at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | at[i];
    }
    return static_cast<LONG>(value);
}

RECT RectAt(const std::uint8_t* at) { return {Field(at), Field(at + 4), Field(at + 8), Field(at + 12)}; }

bool SameBits(const DPRect& a, const DPRect& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void RoundTrip(const RECT& reference, const std::vector<RECT>& cells)
{
    const std::vector<BYTE> value = MakeCustomGridsValue(reference, cells);
    if (value.size() != CustomGridsCountBytes + CustomGridsRectBytes * (cells.size() + 1)) {
        std::abort();
    }
    DPRects read;
    const bool accepted = ReadCustomGridsValue(value, read);
    const std::int64_t width = std::int64_t{reference.right} - reference.left;
    const std::int64_t height = std::int64_t{reference.bottom} - reference.top;
    const bool fits = width > MinCustomGridArea && height > MinCustomGridArea &&
                      width <= std::numeric_limits<LONG>::max() && height <= std::numeric_limits<LONG>::max();
    if (accepted != fits || (!accepted && !read.empty())) {
        std::abort();
    }
    if (!accepted) {
        return;
    }
    if (read.size() != cells.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        DPRect expected;
        if (!RectToFraction(static_cast<LONG>(width), static_cast<LONG>(height), cells[i], expected, reference.left,
                            reference.top) ||
            !SameBits(read[i], expected)) {
            std::abort();
        }
    }
}

void Edit(const RECT& reference, std::vector<RECT> cells)
{
    if (cells.size() > ModelCells) {
        cells.resize(ModelCells);
    }
    DPCustomGrid model(nullptr, nullptr, nullptr);
    model.SetCells(1, cells);
    for (const RECT& at : {reference, cells.empty() ? reference : cells.front()}) {
        model.OnHover(1, {at.left, at.top});
        static_cast<void>(model.OnDrag(1, {at.right, at.bottom}));
        model.OnClick(1, {at.right, at.bottom});
        model.OnClick(1, {at.right, at.bottom});
        model.OnHover(1, {at.right, at.top});
        model.OnClick(1, {at.right, at.top});
        static_cast<void>(model.RemoveCurrentLine(1));
        POINT gesture{at.left, at.bottom};
        static_cast<void>(model.OnZoom(1, gesture, 11, -11));
        std::vector<RECT> bars;
        static_cast<void>(model.GetHighlight(bars));
    }
    model.EraseAll(1);
    model.Undo();
    model.Commit(1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < CustomGridsRectBytes) {
        return 0;
    }
    const RECT reference = RectAt(data);
    std::vector<RECT> cells;
    for (std::size_t at = CustomGridsRectBytes; at + CustomGridsRectBytes <= size; at += CustomGridsRectBytes) {
        cells.push_back(RectAt(data + at));
    }
    RoundTrip(reference, cells);

    std::vector<RECT> cleaned = cells;
    SnapCellsToWorkArea(reference, cleaned);
    if (cleaned.size() > cells.size()) {
        std::abort();
    }
    Edit(reference, cells);
    return 0;
}
