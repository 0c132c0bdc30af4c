/*
 * Checks the arithmetic that turns a layout type into pixel cells and drop zones, and the reading
 * of stored grids that feeds it. Layout types become fractions of an area, fractions become
 * rectangles, and each cell gets a zone and a key; CellsForLayout adds cell 0 and asks an
 * ILayoutRectsSource for layouts that are not built in. RectsSource plays that part here and
 * records what it was asked. Expected values are written out in pixels, so a change in rounding or
 * in the one-pixel gap between cells shows up at once. The last test covers the hit test that maps
 * a point to a span number.
 */
#include "Vistrel/partition/data/CustomGridsValue.h"
#include "Vistrel/partition/layout/BuiltInLayouts.h"
#include "Vistrel/partition/layout/CellGeometry.h"
#include "Vistrel/partition/layout/LayoutCells.h"
#include "Vistrel/partition/layout/RectMath.h"
#include "Vistrel/partition/layout/SpanHitTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace Lumira {

// Kept outside the unnamed namespace because DwmThumbnailTests.cpp declares it and links to this
// definition.
void PrintTo(const RECT& r, std::ostream* os)
{
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

// 1920 divides evenly by 2, 3 and 5 and 1040 by 2 and 5, so the halves and fifths below come out
// whole, and so do thirds of the width. Rounding is left to the odd area used further down.
constexpr RECT Work{0, 0, 1920, 1040};

// Answers with canned rectangles and keeps a log of the requests. Both methods report success, so
// an empty templateRects means "nothing stored", not a failure.
class RectsSource : public ILayoutRectsSource {
public:
    DPRects templateRects;
    std::vector<std::int32_t> templateIndexes;
    std::vector<DPRects> defaultGridAsked;

    bool GetTemplateRects(std::uint32_t, DPRects& rects, std::int32_t index) override
    {
        templateIndexes.push_back(index);
        rects = templateRects;
        return true;
    }
    bool GetDefaultGrid(std::uint32_t, DPRects& rects) override
    {
        // Logged before rects is overwritten, since on entry it carries the question and on return
        // the answer.
        defaultGridAsked.push_back(rects);
        // A single rectangle on entry holds the wanted layout type in its left field: {25, 0, 0,
        // 0} asks for type 25. Anything else, such as an empty list, means type 10.
        const std::int32_t type = rects.size() == 1 ? static_cast<std::int32_t>(rects[0].left) : 10;
        // Type 10 keeps these two columns, split at a quarter; for other types the built-in table
        // replaces them.
        rects = {{0, 0, 0.25f, 1}, {0.25f, 0, 1, 1}};
        if (type != 10) {
            static_cast<void>(BuiltInLayouts::GetFullLayoutRects(type, rects));
        }
        return true;
    }
};

// Builds the stored form of a grid: a 32-bit count, then left, top, right and bottom of each
// rectangle, also 32 bits each. The count is written as given and not taken from rects, so a test
// can make the two disagree.
std::vector<BYTE> GridsValue(std::uint32_t count, const std::vector<RECT>& rects)
{
    std::vector<BYTE> bytes;
    auto put = [&bytes](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            // Lowest byte first: 1920, or 0x780, becomes 0x80, 0x07, 0, 0.
            bytes.push_back(static_cast<BYTE>(v >> (8 * i)));
        }
    };
    put(count);
    for (const RECT& r : rects) {
        put(static_cast<std::uint32_t>(r.left));
        put(static_cast<std::uint32_t>(r.top));
        put(static_cast<std::uint32_t>(r.right));
        put(static_cast<std::uint32_t>(r.bottom));
    }
    return bytes;
}

TEST(LayoutCellsTest, TwoColumnsOnAFullHdWorkArea)
{
    const PartitionCells cells = BuiltInCells(1, 1, Work, true);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].rect, (RECT{0, 0, 960, 1040}));
    EXPECT_EQ(cells[1].rect, (RECT{961, 0, 1920, 1040}));
    // The full zone is 576 wide, three tenths of 1920. From Windows 7 on it loses 2 pixels on each
    // side, giving 2 to 574; the second cell's zone goes from 961 to 1537 before the inset and
    // from 963 to 1535 after it.
    EXPECT_EQ(cells[0].zone, (RECT{2, 2, 574, 1038}));
    EXPECT_EQ(cells[1].zone, (RECT{963, 2, 1535, 1038}));
    // A key is the monitor number times 256 plus the cell number, counted from 1: 1 * 256 + 1 =
    // 257.
    EXPECT_EQ(cells[0].key, 257u);
    EXPECT_EQ(cells[1].key, 258u);

    // Before Windows 7 the zones keep their full band.
    EXPECT_EQ(BuiltInCells(1, 1, Work, false)[0].zone, (RECT{0, 0, 576, 1040}));
}

TEST(LayoutCellsTest, CellZeroCoversTheAreaButTakesNoDropFromWindows7On)
{
    RectsSource source;
    const auto applied = CellsForLayout(1, 2, {Work, Work, true}, source);
    ASSERT_TRUE(applied);
    ASSERT_EQ(applied->cells.size(), 3u);
    const PartitionCell& whole = applied->cells.back();
    // Cell number 0 on monitor 2: 2 * 256 + 0. It comes last in the list, after the cells of the
    // layout.
    EXPECT_EQ(whole.key, 512u);
    EXPECT_EQ(whole.rect, Work);
    // Right and bottom lie before left and top, so no point can be inside, not even 0,0, which a
    // zone of all zeros could still hold if edges count as inside.
    EXPECT_EQ(whole.zone, (RECT{0, 0, -1, -1}));
    for (POINT p : {POINT{0, 0}, POINT{960, 500}, POINT{1920, 1040}}) {
        EXPECT_FALSE(RectHolds(whole.zone, p));
    }
    EXPECT_EQ(WholeAreaCell(2, Work, false).zone, (RECT{0, 0, 1920, 0}));

    // Type 0 is a valid layout with no cells of its own, so cell 0 remains. That differs from the
    // unused types, which give no result at all.
    const auto none = CellsForLayout(0, 2, {Work, Work, true}, source);
    ASSERT_TRUE(none);
    ASSERT_EQ(none->cells.size(), 1u);
    EXPECT_EQ(none->cells[0].key, 512u);
}

TEST(LayoutCellsTest, UnusedTypesGiveNoCells)
{
    RectsSource source;
    for (std::int32_t type : {13, 14, 32, -1, 1000}) {
        EXPECT_FALSE(CellsForLayout(type, 1, {Work, Work, true}, source)) << type;
        // Filled beforehand, so the emptiness check proves that a refused type clears the list.
        DPRects rects{{0, 0, 1, 1}};
        EXPECT_FALSE(BuiltInLayouts::GetFullLayoutRects(type, rects)) << type;
        EXPECT_TRUE(rects.empty()) << type;
    }
    EXPECT_TRUE(source.defaultGridAsked.empty());
}

// Every built-in layout tiles an odd-sized area: as many cells as its
// fraction table, each zone inside its cell, the last cell on the far edges.
TEST(LayoutCellsTest, BuiltInCellsTileAnOddArea)
{
    // Both sides are odd and the origin is not zero, with a negative left edge, so lost remainders
    // or a forgotten offset would show.
    const RECT area{-1281, 7, 0, 1030};
    for (std::int32_t type : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12}) {
        DPRects fractions;
        ASSERT_TRUE(BuiltInLayouts::GetFullLayoutRects(type, fractions));
        for (bool windows7 : {false, true}) {
            const PartitionCells cells = BuiltInCells(type, 3, area, windows7);
            ASSERT_EQ(cells.size(), fractions.size()) << type;
            // These start at the near edges and grow to the furthest right and bottom of the
            // cells, which must land exactly on the area's far edges.
            LONG right = area.left;
            LONG bottom = area.top;
            for (std::size_t i = 0; i < cells.size(); ++i) {
                const PartitionCell& c = cells[i];
                EXPECT_EQ(c.key, 3 * 256 + i + 1) << type;
                EXPECT_GE(c.zone.left, c.rect.left) << type << " cell " << i;
                EXPECT_GE(c.zone.top, c.rect.top) << type << " cell " << i;
                EXPECT_LE(c.zone.right, c.rect.right) << type << " cell " << i;
                EXPECT_LE(c.zone.bottom, c.rect.bottom) << type << " cell " << i;
                EXPECT_LT(c.zone.left, c.zone.right) << type << " cell " << i;
                EXPECT_LT(c.zone.top, c.zone.bottom) << type << " cell " << i;
                right = std::max(right, c.rect.right);
                bottom = std::max(bottom, c.rect.bottom);
            }
            EXPECT_EQ(right, area.right) << type;
            EXPECT_EQ(bottom, area.bottom) << type;
        }
    }
}

// On an odd area (1281 x 1023) the layouts that share their cut lines and those
// that keep cells a pixel apart, with halves, thirds and the exact-half zones
// of two rows.
TEST(LayoutCellsTest, CutLayoutsKeepTheirPixelsOnAnOddArea)
{
    const RECT area{-1281, 7, 0, 1030};
    // Expected values round down. Type 2 cuts at 7 + 511 = 518 and its next cell starts at 519;
    // its zones are 306 and 204 high, three tenths and a fifth of 1023. Type 5 cuts at -1281 + 640
    // = -641 and both neighbours use that same line. Type 11 stacks thirds of 341, at 348 and 689,
    // and its last zone is 136 high, two fifths of a third.
    struct Case {
        std::int32_t type;
        std::vector<std::pair<RECT, RECT>> cells; // rect, zone
    } cases[] = {
        {2, {{{-1281, 7, 0, 518}, {-1281, 7, 0, 313}}, {{-1281, 519, 0, 1030}, {-1281, 519, 0, 723}}}},
        {5,
         {{{-1281, 7, -641, 1030}, {-1281, 7, -897, 518}},
          {{-641, 7, 0, 518}, {-641, 7, -385, 313}},
          {{-641, 518, 0, 1030}, {-641, 518, -385, 722}}}},
        {7,
         {{{-1281, 7, 0, 518}, {-1281, 7, 0, 313}},
          {{-1281, 519, -641, 1030}, {-1281, 519, -897, 723}},
          {{-640, 519, 0, 1030}, {-640, 519, -384, 723}}}},
        {11,
         {{{-1281, 7, -641, 1030}, {-1281, 7, -897, 348}},
          {{-641, 7, 0, 348}, {-641, 7, -385, 211}},
          {{-641, 348, 0, 689}, {-641, 348, -385, 552}},
          {{-641, 689, 0, 1030}, {-641, 689, -385, 825}}}},
    };
    for (const Case& c : cases) {
        // With false the zones keep their full size, so the numbers above contain no 2-pixel
        // inset.
        const PartitionCells cells = BuiltInCells(c.type, 3, area, false);
        ASSERT_EQ(cells.size(), c.cells.size()) << c.type;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(cells[i].rect, c.cells[i].first) << c.type << " cell " << i + 1;
            EXPECT_EQ(cells[i].zone, c.cells[i].second) << c.type << " cell " << i + 1;
        }
    }
}

TEST(LayoutCellsTest, ThreeColumnsAndQuadrantsHaveTheirBands)
{
    const PartitionCells three = BuiltInCells(3, 1, Work, false);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0].rect, (RECT{0, 0, 640, 1040}));
    EXPECT_EQ(three[1].rect, (RECT{641, 0, 1281, 1040}));
    // The middle zone sits centred in its cell: it starts a fifth of 640 in, 641 + 128 = 769, and
    // is 384 wide, ending at 1153.
    EXPECT_EQ(three[1].zone, (RECT{769, 0, 1153, 1040}));
    EXPECT_EQ(three[2].rect, (RECT{1282, 0, 1920, 1040}));
    EXPECT_EQ(three[2].zone, (RECT{1282, 0, 1666, 1040}));

    const PartitionCells quads = BuiltInCells(4, 1, Work, false);
    ASSERT_EQ(quads.size(), 4u);
    // Quadrants run down the left column first, so index 1 is bottom left and index 2 is top
    // right.
    EXPECT_EQ(quads[1].rect, (RECT{0, 521, 960, 1040}));
    // Zone shares differ by side: the left column takes 576 of 960 and the right 384, while the
    // top row takes 312 of 520 and the bottom 208, hence 521 + 208 = 729.
    EXPECT_EQ(quads[1].zone, (RECT{0, 521, 576, 729}));
    EXPECT_EQ(quads[2].zone, (RECT{961, 0, 1345, 312}));
}

TEST(LayoutCellsTest, TemplatesComeFromTheirStoredRectangles)
{
    RectsSource source;
    const RECT monitor{1920, 0, 3840, 1040};
    auto applied = CellsForLayout(30, 2, {monitor, monitor, true}, source);
    ASSERT_TRUE(applied);
    // Type 30 reads stored template 2; type 9, further down, reads template 0.
    EXPECT_EQ(source.templateIndexes, (std::vector<std::int32_t>{2}));
    // None stored: one full cell, and cell 0.
    ASSERT_EQ(applied->cells.size(), 2u);
    EXPECT_EQ(applied->cells[0].rect, monitor);
    // A template's zone is the top left quarter of its cell, 960 by 520 here, and has no inset
    // although the Windows 7 flag is set.
    EXPECT_EQ(applied->cells[0].zone, (RECT{1920, 0, 2880, 520}));
    ASSERT_TRUE(applied->templateCells);
    // templateCells holds the layout's own rectangles in pixels, without cell 0.
    EXPECT_EQ(*applied->templateCells, (std::vector<RECT>{monitor}));

    source.templateRects = {{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}};
    applied = CellsForLayout(9, 2, {monitor, monitor, true}, source);
    ASSERT_TRUE(applied);
    EXPECT_EQ(source.templateIndexes.back(), 0);
    ASSERT_EQ(applied->cells.size(), 3u);
    // The cut is at 1920 + 960 = 2880, so the second cell begins one pixel later.
    EXPECT_EQ(applied->cells[1].rect, (RECT{2881, 0, 3840, 1040}));

    // A template needs the monitor's work area.
    EXPECT_FALSE(CellsForLayout(29, 2, {monitor, std::nullopt, true}, source));
}

TEST(LayoutCellsTest, DefaultGridAndWideLayoutsAskTheDefaultGrid)
{
    RectsSource source;
    auto applied = CellsForLayout(10, 1, {Work, Work, true}, source);
    ASSERT_TRUE(applied);
    // Type 10 asks with an empty list, and its three cells are the fake's two columns plus cell 0.
    EXPECT_TRUE(source.defaultGridAsked.at(0).empty());
    EXPECT_EQ(applied->cells.size(), 3u);

    applied = CellsForLayout(25, 1, {Work, Work, true}, source);
    ASSERT_TRUE(applied);
    // A wide layout passes its type number in the left field of a single rectangle, the form
    // RectsSource decodes.
    EXPECT_EQ(source.defaultGridAsked.at(1), (DPRects{{25, 0, 0, 0}}));
    ASSERT_EQ(applied->cells.size(), 7u);
    EXPECT_FALSE(applied->templateCells);
}

TEST(BuiltInLayoutsTest, TheBaseOffersOnlyItsSubset)
{
    DPRects rects;
    for (std::int32_t type = 0; type <= 31; ++type) {
        // The full table has no rectangles for 9, 10, 13, 14 and 29 to 31. The base table also
        // leaves out 15 to 18 and 23 to 26, and must match the full one wherever it does answer.
        const bool full = type <= 8 || type == 11 || type == 12 || (type >= 15 && type <= 28);
        const bool base = type <= 8 || type == 11 || type == 12 || (type >= 19 && type <= 22) || type == 27 ||
                          type == 28;
        EXPECT_EQ(BuiltInLayouts::GetFullLayoutRects(type, rects), full) << type;
        DPRects baseRects;
        EXPECT_EQ(BuiltInLayouts::GetBaseLayoutRects(type, baseRects), base) << type;
        if (base) {
            EXPECT_EQ(baseRects, rects) << type;
        }
    }
    ASSERT_TRUE(BuiltInLayouts::GetFullLayoutRects(26, rects));
    // The digits name the floats nearest to one third and two thirds.
    EXPECT_EQ(rects[1], (DPRect{0.33333334f, 0, 0.6666667f, 1}));
}

TEST(CellGeometryTest, FractionsBecomePixelsOnePixelApart)
{
    // A left or top edge above zero moves one pixel in, so 0.5 gives 960 + 1 = 961 as a left edge
    // but 960 as a right edge. The last case has a left edge so small that it counts as 0 and gets
    // no extra pixel, and a right edge of 1.5 that is held at 1920.
    struct Case {
        DPRect fraction;
        RECT pixels;
    } cases[] = {
        {{0, 0, 1, 1}, {0, 0, 1920, 1040}},
        {{0.5f, 0, 1, 1}, {961, 0, 1920, 1040}},
        {{0, 0, 0.5f, 0.5f}, {0, 0, 960, 520}},
        {{0.0000005f, 0.25f, 1.5f, 0.75f}, {0, 261, 1920, 780}},
    };
    for (const Case& c : cases) {
        // The old entry must disappear: the function replaces the contents and does not append.
        std::vector<RECT> out{{9, 9, 9, 9}};
        FractionsToRects(1920, 1040, {c.fraction}, out, 0, 0);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0], c.pixels);
        DPRect back;
        ASSERT_TRUE(RectToFraction(1920, 1040, out[0], back, 0, 0));
        // The way back takes the extra pixel off again: (961 - 1) / 1920 = 0.5. Edges that were
        // clamped or treated as zero have lost their original value and cannot be compared.
        if (c.fraction.right <= 1 && c.fraction.left >= 0.000001f) {
            EXPECT_NEAR(back.left, c.fraction.left, 1e-6);
            EXPECT_NEAR(back.top, c.fraction.top, 1e-6);
            EXPECT_NEAR(back.right, c.fraction.right, 1e-6);
        }
    }

    DPRect back;
    // The origin is subtracted first, so a rectangle filling a second monitor gives 0 to 1.
    ASSERT_TRUE(RectToFraction(1920, 1040, {1920, 0, 3840, 1040}, back, 1920, 0));
    EXPECT_EQ(back, (DPRect{0, 0, 1, 1}));
}

TEST(CellGeometryTest, DamagedFractionsAndEmptyAreasStayInRange)
{
    // NaN fails every ordered comparison, so a plain range check can let it through, and
    // converting it or 1e30 to an integer is undefined. Expected here is 0 for NaN and the nearest
    // limit for huge values, with the origin of 100 added afterwards.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<RECT> out;
    FractionsToRects(1920, 1040, {{nan, nan, nan, nan}, {-1e30f, 0, 1e30f, 1e30f}, {0.5f, 0, 1e-30f, 1}}, out, 100,
                     0);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], (RECT{100, 0, 100, 0}));
    EXPECT_EQ(out[1], (RECT{100, 0, 2020, 1040}));
    EXPECT_EQ(out[2].right, 100);

    DPRect untouched{7, 7, 7, 7};
    EXPECT_FALSE(RectToFraction(0, 1040, {0, 0, 10, 10}, untouched, 0, 0));
    EXPECT_FALSE(RectToFraction(1920, -5, {0, 0, 10, 10}, untouched, 0, 0));
    // A refused area, with zero or negative size, must leave the caller's fraction as it was.
    EXPECT_EQ(untouched, (DPRect{7, 7, 7, 7}));
}

TEST(CustomGridsValueTest, CellsBecomeFractionsOfTheReference)
{
    DPRects rects;
    // The count includes the reference rectangle that comes first, so 3 means one reference and
    // two cells. The left edge 961 becomes exactly 0.5 because its gap pixel is removed.
    ASSERT_TRUE(ReadCustomGridsValue(
        GridsValue(3, {{0, 0, 1920, 1040}, {0, 0, 960, 1040}, {961, 0, 1920, 1040}}), rects));
    EXPECT_EQ(rects, (DPRects{{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}}));
}

TEST(CustomGridsValueTest, TheCountNeverReadsPastTheBytes)
{
    // accepted is the return value and cells the number of fractions, the reference not counted.
    // Reading stops at the count or at the last whole rectangle, whichever comes first. A lone
    // reference of 100 by 100 is accepted with no cells, while 99 on either side is refused. In
    // the last case the width would be 4294967295, more than a signed 32-bit value holds.
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        bool accepted;
        std::size_t cells;
    } cases[] = {
        {"count far past the data", GridsValue(0xFFFFFFFF, {{0, 0, 1920, 1040}, {0, 0, 960, 1040}}), true, 1},
        {"count past a torn rectangle",
         [] {
             auto b = GridsValue(3, {{0, 0, 1920, 1040}, {0, 0, 960, 1040}, {961, 0, 1920, 1040}});
             // One byte short tears the third rectangle, which must be dropped whole, leaving the
             // reference and one cell.
             b.resize(b.size() - 1);
             return b;
         }(),
         true, 1},
        {"count below the data", GridsValue(2, {{0, 0, 1920, 1040}, {0, 0, 960, 1040}, {961, 0, 1920, 1040}}), true,
         1},
        {"zero count", GridsValue(0, {{0, 0, 1920, 1040}, {0, 0, 960, 1040}}), false, 0},
        {"count without a reference", GridsValue(5, {}), false, 0},
        {"no count", {1, 0}, false, 0},
        {"reference 99 wide", GridsValue(1, {{0, 0, 99, 100}}), false, 0},
        {"reference 99 high", GridsValue(1, {{0, 0, 100, 99}}), false, 0},
        {"reference 100 by 100", GridsValue(1, {{0, 0, 100, 100}}), true, 0},
        {"reference wider than the range", GridsValue(1, {{-2147483647 - 1, 0, 2147483647, 1000}}), false, 0},
    };
    for (const Case& c : cases) {
        DPRects rects;
        EXPECT_EQ(ReadCustomGridsValue(c.bytes, rects), c.accepted) << c.name;
        EXPECT_EQ(rects.size(), c.cells) << c.name;
    }
}

TEST(SpanHitTestTest, HalvesCornersBorderAndOutside)
{
    ScreenPicture picture;
    picture.rect = {100, 100, 300, 200};
    picture.frameX = 100;
    picture.frameY = 100;
    picture.frameWidth = 200;
    picture.frameHeight = 100;
    picture.border = 4;
    // Spans: -1 outside, 0 the middle, 1 to 4 top, bottom, left and right, 5 to 8 the corners from
    // top left to bottom right, 9 the border. Right and bottom edges still belong to the picture:
    // 300,200 answers 9, while x 301 is outside.
    struct Case {
        POINT point;
        bool borderFirst;
        std::int32_t span;
    } cases[] = {
        {{99, 150}, false, -1},   {{301, 150}, false, -1},  {{200, 150}, false, 0},   {{110, 110}, false, 5},
        {{290, 110}, false, 6},   {{110, 190}, false, 7},   {{290, 190}, false, 8},   {{200, 110}, false, 1},
        {{200, 190}, false, 2},   {{110, 150}, false, 3},   {{290, 150}, false, 4},   {{102, 150}, true, 9},
        {{200, 150}, true, 0}, {{300, 200}, true, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpanHitTest(picture, c.point, c.borderFirst), c.span) << c.point.x << "," << c.point.y;
    }
    // Called for its side effect: the point lies in the 4-pixel border at the top left corner, and
    // lastBorder keeps which part was hit, 5, where the border result itself would be 9.
    SpanHitTest(picture, {102, 102}, true);
    EXPECT_EQ(picture.lastBorder, 5);

    // An inner width under 40 answers only the top and bottom fifths.
    ScreenPicture narrow = picture;
    // The copied border of 4 leaves 40 - 8 = 32 pixels inside, under the limit, so x 6 answers 0
    // at mid-height and not the left half.
    narrow.rect = {0, 0, 40, 200};
    EXPECT_EQ(SpanHitTest(narrow, {6, 100}, false), 0);
    EXPECT_EQ(SpanHitTest(narrow, {6, 10}, false), 1);
    EXPECT_EQ(SpanHitTest(narrow, {6, 195}, false), 2);
}

} // namespace
} // namespace Lumira
