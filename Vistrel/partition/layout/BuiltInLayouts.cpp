/*
 * Keeps the built-in layouts in one constant table, built on first use and searched by type
 * number. Find hands out a pointer to a whole row, with cut data where the row has it, while the
 * two rectangle getters go through Copy and give the caller a list of its own. They differ only in
 * whether Copy also demands the row's inBase flag.
 */
#include "Vistrel/partition/layout/BuiltInLayouts.h"

#include "Vistrel/partition/layout/LayoutTypes.h"

#include <utility>

namespace Lumira::BuiltInLayouts {

namespace {

using namespace LayoutTypes;
using Kind = ZoneReach::Kind;

// Cells that meet at a third use the same constant for both edges, so the shared edge is the
// identical float and leaves no gap or overlap. Rows written with 0.33f are a different split and
// do not line up with these.
constexpr float Third = 1.0f / 3.0f;
constexpr float TwoThirds = 2.0f / 3.0f;

constexpr ZoneReach Whole{Kind::WholeCell, 0};
// The share counts steps, not the cell's own size. With two columns on a width of 1000 the step is
// 500, so 0.6 reaches 300 pixels into the cell. In LeftHalfTwoRight the left cell is two row steps
// high, so its share of 1 covers only the upper half.
constexpr ZoneReach From(float share) { return {Kind::FromStart, share}; }
// With three columns on a width of 900 the step is 300, so 0.2 takes 60 pixels off each end of the
// middle cell and leaves a zone 180 wide.
constexpr ZoneReach Inset(float share) { return {Kind::Inset, share}; }

AreaCut Spaced(bool exactHalf, std::vector<CellZone> zones) { return {true, exactHalf, std::move(zones)}; }
// Cells that share their cut line also use the whole-pixel step here, as exactHalf stays false.
AreaCut Flush(std::vector<CellZone> zones) { return {false, false, std::move(zones)}; }

// A row holds the type, the inBase flag, the rectangles as left, top, right, bottom, and the cut;
// an empty last entry means no cut. Zones match rectangles by position, so reordering or adding a
// cell means changing both lists. The order is not always row by row: Quadrants runs down the left
// column before the right one. In each row the rectangles tile the full 0 to 1 area.
const std::vector<Layout>& Table()
{
    static const std::vector<Layout> table{
        {WholeArea, true, {{0, 0, 1, 1}}, {}},
        {TwoColumns, true, {{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}}, Spaced(true, {{From(0.6f), Whole}, {From(0.6f), Whole}})},
        {TwoRows, true, {{0, 0, 1, 0.5f}, {0, 0.5f, 1, 1}}, Spaced(true, {{Whole, From(0.6f)}, {Whole, From(0.4f)}})},
        {ThreeColumns,
         true,
         {{0, 0, Third, 1}, {Third, 0, TwoThirds, 1}, {TwoThirds, 0, 1, 1}},
         Spaced(false, {{From(0.6f), Whole}, {Inset(0.2f), Whole}, {From(0.6f), Whole}})},
        {Quadrants,
         true,
         {{0, 0, 0.5f, 0.5f}, {0, 0.5f, 0.5f, 1}, {0.5f, 0, 1, 0.5f}, {0.5f, 0.5f, 1, 1}},
         Spaced(true, {{From(0.6f), From(0.6f)},
                       {From(0.6f), From(0.4f)},
                       {From(0.4f), From(0.6f)},
                       {From(0.4f), From(0.4f)}})},
        {LeftHalfTwoRight,
         true,
         {{0, 0, 0.5f, 1}, {0.5f, 0, 1, 0.5f}, {0.5f, 0.5f, 1, 1}},
         Flush({{From(0.6f), From(1)}, {From(0.4f), From(0.6f)}, {From(0.4f), From(0.4f)}})},
        {TwoLeftRightHalf,
         true,
         {{0, 0, 0.5f, 0.5f}, {0, 0.5f, 0.5f, 1}, {0.5f, 0, 1, 1}},
         Flush({{From(0.6f), From(0.6f)}, {From(0.6f), From(0.4f)}, {From(0.4f), From(0.6f)}})},
        {TopHalfTwoBelow,
         true,
         {{0, 0, 1, 0.5f}, {0, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 1, 1}},
         Spaced(false, {{Whole, From(0.6f)}, {From(0.6f), From(0.4f)}, {From(0.4f), From(0.4f)}})},
        {TwoAboveBottomHalf,
         true,
         {{0, 0, 0.5f, 0.5f}, {0.5f, 0, 1, 0.5f}, {0, 0.5f, 1, 1}},
         Spaced(false, {{From(0.6f), From(0.6f)}, {From(0.4f), From(0.6f)}, {Whole, From(0.4f)}})},
        {LeftHalfThreeRight,
         true,
         {{0, 0, 0.5f, 1}, {0.5f, 0, 1, Third}, {0.5f, Third, 1, TwoThirds}, {0.5f, TwoThirds, 1, 1}},
         Flush({{From(0.6f), From(1)},
                {From(0.4f), From(0.6f)},
                {From(0.4f), From(0.6f)},
                {From(0.4f), From(0.4f)}})},
        {ThreeLeftRightHalf,
         true,
         {{0, 0, 0.5f, Third}, {0, Third, 0.5f, TwoThirds}, {0, TwoThirds, 0.5f, 1}, {0.5f, 0, 1, 1}},
         Flush({{From(0.6f), From(0.6f)},
                {From(0.6f), From(0.6f)},
                {From(0.6f), From(0.4f)},
                {From(0.4f), From(0.6f)}})},
        {15, false, {{0, 0, 0.33f, 1}, {0.33f, 0, 1, 1}}, {}},
        {16, false, {{0, 0, 0.17f, 1}, {0.17f, 0, 0.83f, 1}, {0.83f, 0, 1, 1}}, {}},
        {17, false, {{0, 0, 0.67f, 1}, {0.67f, 0, 1, 1}}, {}},
        {18, false, {{0, 0, 0.25f, 1}, {0.25f, 0, 1, 0.5f}, {0.25f, 0.5f, 1, 1}}, {}},
        {19, true, {{0, 0, 0.75f, 0.5f}, {0, 0.5f, 0.75f, 1}, {0.75f, 0, 1, 1}}, {}},
        {20, true, {{0, 0, 0.25f, 1}, {0.25f, 0, 0.5f, 1}, {0.5f, 0, 0.75f, 1}, {0.75f, 0, 1, 1}}, {}},
        {21, true, {{0, 0, 0.75f, 1}, {0.75f, 0, 1, 1}}, {}},
        {22, true, {{0, 0, 0.25f, 1}, {0.25f, 0, 1, 1}}, {}},
        {23, false, {{0, 0, 0.67f, 1}, {0.67f, 0, 1, 0.5f}, {0.67f, 0.5f, 1, 1}}, {}},
        {24, false, {{0, 0, 0.33f, 0.5f}, {0, 0.5f, 0.33f, 1}, {0.33f, 0, 1, 1}}, {}},
        {25,
         false,
         {{0, 0, 0.33f, 0.5f},
          {0, 0.5f, 0.33f, 1},
          {0.33f, 0, 0.66f, 0.5f},
          {0.33f, 0.5f, 0.66f, 1},
          {0.66f, 0, 1, 0.5f},
          {0.66f, 0.5f, 1, 1}},
         {}},
        {26, false, {{0, 0, Third, 1}, {Third, 0, TwoThirds, 1}, {TwoThirds, 0, 1, 0.5f}, {TwoThirds, 0.5f, 1, 1}}, {}},
        {27,
         true,
         {{0, 0, 0.25f, 1}, {0.25f, 0, 0.5f, 1}, {0.5f, 0, 0.75f, 1}, {0.75f, 0, 1, 0.5f}, {0.75f, 0.5f, 1, 1}},
         {}},
        {28,
         true,
         {{0, 0, 0.25f, 0.5f}, {0, 0.5f, 0.25f, 1}, {0.25f, 0, 0.5f, 1}, {0.5f, 0, 0.75f, 1}, {0.75f, 0, 1, 1}},
         {}},
    };
    return table;
}

bool Copy(std::int32_t type, bool baseOnly, DPRects& rects)
{
    // Cleared before the lookup, so a refused type never leaves the caller's earlier rectangles
    // behind. Type 15 shows the gate: the full getter returns its two rectangles, the base getter
    // returns false and an empty list.
    rects.clear();
    const Layout* layout = Find(type);
    if (layout == nullptr || (baseOnly && !layout->inBase)) {
        return false;
    }
    rects = layout->rects;
    return true;
}

} // namespace

// The table is never changed after it is built, so the returned pointer stays valid and may be
// kept. The scan returns the first match, so a second row with the same type would never be found.
const Layout* Find(std::int32_t type)
{
    for (const Layout& layout : Table()) {
        if (layout.type == type) {
            return &layout;
        }
    }
    return nullptr;
}

bool GetFullLayoutRects(std::int32_t type, DPRects& rects) { return Copy(type, false, rects); }

bool GetBaseLayoutRects(std::int32_t type, DPRects& rects) { return Copy(type, true, rects); }

} // namespace Lumira::BuiltInLayouts
