/*
 * Checks pixels and cell geometry of the send-to panel: dashed separators, the grey highlight, the
 * limit on cells and the layered picture shown during a drag. A test that needs special flags sets
 * them before Build, then reads either one screen's own picture or the composed panel. Picture
 * coordinates start at the slot's corner, so reads from the panel add the slot's offset: 6 for
 * screen 1 and 276 for screen 2, both 6 down. The layout limit is tested on the free functions
 * alone, without a plug-in.
 */
#include "Vistrel/partition/windows/SendToPanelDrawing.h"

#include "Vistrel/partition/tests/SendToPanelFixture.h"

#include "Platform/gdiplus/GdiplusImages.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Lumira {

void PrintTo(const RECT& r, std::ostream* os);

namespace {

using PanelTests::SendToPanelTest;

constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;
// Red is zero here, so the red channel alone tells a white separator from the fill.
constexpr std::uint32_t kFill = 0xFF0085C3;

// A fatal ASSERT cannot be used in a function that returns a value, so a failed read is only
// recorded and the test goes on.
std::uint32_t PixelOf(const PanelBitmap& bitmap, INT x, INT y)
{
    std::uint32_t argb = 0;
    EXPECT_EQ(Platform::Gdiplus::GdipBitmapGetPixel(bitmap.get(), x, y, &argb), Platform::Gdiplus::Ok);
    return argb;
}

// Shifts 24, 16, 8 and 0 select alpha, red, green and blue: Channel(kFill, 8) is 0x85, or 133.
int Channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// Runs of separator pixels (red channel above the fill's) down one column.
std::vector<int> WhiteRuns(const PanelBitmap& bitmap, INT x, INT from, INT to)
{
    std::vector<int> runs;
    int run = 0;
    for (INT y = from; y <= to; ++y) {
        if (Channel(PixelOf(bitmap, x, y), 16) > 0x80) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    // A run that reaches `to` meets no darker pixel to close it, so it is stored here.
    if (run > 0) {
        runs.push_back(run);
    }
    return runs;
}

TEST_F(SendToPanelTest, TwoColumnsGetOneDashedLineBetweenThemAndNoneOnTheOuterEdges)
{
    Build(false);
    const PanelBitmap picture = panel_->GetThumbnailPicture(1);
    ASSERT_NE(picture, nullptr);

    // Cell 1 ends at x 135: a 3-pixel pen there, dashes of 9 with gaps of 3.
    const std::vector<int> runs = WhiteRuns(picture, 135, 10, 148);
    ASSERT_GE(runs.size(), 5u);
    // The first and last runs may be cut by the sampled range, so only the inner ones must have
    // the full length.
    for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
        EXPECT_EQ(runs[i], 9) << "dash " << i;
    }
    // The pen covers columns 134 to 136, which makes 137 the first one clear of it.
    EXPECT_EQ(PixelOf(picture, 134, 80) == kOpaqueWhite || PixelOf(picture, 134, 81) == kOpaqueWhite, true);
    EXPECT_NE(PixelOf(picture, 137, 80), kOpaqueWhite);
    // The outer edges of the cell area and the middle of a cell stay the picture's own.
    for (const POINT p : {POINT{260, 80}, POINT{259, 80}, POINT{70, 148}, POINT{70, 147}, POINT{70, 80}}) {
        EXPECT_LT(Channel(PixelOf(picture, p.x, p.y), 16), 0x80) << p.x << "," << p.y;
    }
    EXPECT_EQ(PixelOf(picture, 70, 80), kFill);
}

TEST_F(SendToPanelTest, SeparatorsAreOpaqueOnlyUnderBit15WithoutTheScreensBit13)
{
    // Over a fill without red, a white line's red equals its alpha, so 255 means opaque and 235
    // slightly see-through. 0xA004 is 0x8004 with bit 13 (0x2000) added.
    const struct {
        const char* name;
        std::uint32_t flags;
        std::uint32_t screenFlags;
        int red;
    } cases[] = {
        {"this product", 0x8004, 0x8004, 255},
        {"bit 13 for the screen", 0x8004, 0xA004, 235},
        {"without bit 15", 0x4, 0x4, 235},
    };
    for (const auto& c : cases) {
        SetFlags(c.flags);
        {
            // The lock must end before Build: the plug-in double's flag getters take the same
            // non-recursive mutex.
            std::lock_guard lock(knobs_.mutex);
            knobs_.screenFlags[1] = c.screenFlags;
        }
        Build(false);
        const PanelBitmap picture = panel_->GetThumbnailPicture(1);
        ASSERT_NE(picture, nullptr) << c.name;
        int red = 0;
        for (INT y = 10; y <= 148; ++y) {
            red = std::max(red, Channel(PixelOf(picture, 135, y), 16));
        }
        EXPECT_NEAR(red, c.red, 1) << c.name;
    }
}

TEST(SendToPanelDrawing, ALayoutOfMoreThan99CellsKeepsTheFirst99)
{
    DPRects fractions;
    for (int i = 0; i < 150; ++i) {
        const float left = static_cast<float>(i) / 150.0f;
        fractions.push_back({left, 0.0f, left + 1.0f / 150.0f, 1.0f});
    }
    const PanelThumbnail record = ThumbnailCells(RECT{0, 0, 3000, 200}, 10, fractions);
    // Entry 0 is an unused placeholder, so 99 kept cells give a count of 100; ThumbnailCellRects
    // leaves the placeholder out.
    EXPECT_EQ(record.count, 100);
    EXPECT_EQ(record.rects[0], (RECT{0, 0, -1, -1}));
    EXPECT_EQ(record.rects[1].left, 10);
    EXPECT_GT(record.rects[99].right, record.rects[98].right);
    EXPECT_EQ(ThumbnailCellRects(record).size(), 99u);
}

TEST_F(SendToPanelTest, AHighlightOfNegativeWidthLeavesTheLastOne)
{
    Build(false);
    panel_->SetHighlight(RECT{10, 20, 110, 80});
    // Right 40 lies left of 50, a width of -10, so the call is ignored.
    panel_->SetHighlight(RECT{50, 20, 40, 80});
    EXPECT_EQ(panel_->HighlightRect(), (RECT{10, 20, 110, 80}));
    const PanelBitmap grey = MakeHighlightBitmap(RECT{10, 20, 110, 80});
    ASSERT_NE(grey, nullptr);
    // Premultiplied 0xC0B1B1B1.
    EXPECT_EQ(PixelOf(grey, 50, 30), 0xC0858585u);
    EXPECT_EQ(MakeHighlightBitmap(RECT{10, 20, 10, 80}), nullptr);
}

TEST_F(SendToPanelTest, DuringADragThePanelShowsTheThumbnailsTheirSeparatorsAndTheGreyHighlight)
{
    Build();
    StartDrag(notepad_, {900, 600});
    panel_->TrackDrag(OverCell(1, 2));

    const auto image = Platform::LayeredWindowImageForTest(panel_->PanelWindow());
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size.cx, 552);
    EXPECT_EQ(image->size.cy, 170);
    EXPECT_EQ(image->position.x, 900);
    EXPECT_EQ(image->position.y, 430);
    // The constant alpha is kept beside the pixels, not multiplied into them, so the reads below
    // see the unfaded colours.
    EXPECT_EQ(image->constantAlpha, 192);
    EXPECT_EQ(image->flags, ULW_ALPHA);

    EXPECT_EQ(PanelPixel(2, 2), 0u) << "the margin is transparent";
    EXPECT_EQ(PanelPixel(6 + 70, 6 + 80), kFill) << "screen 1, cell 1";
    EXPECT_EQ(PanelPixel(276 + 70, 6 + 40), kFill) << "screen 2, cell 1";
    // Grey at 0xC0 over the fill.
    const std::uint32_t lit = PanelPixel(6 + 200, 6 + 80);
    EXPECT_EQ(Channel(lit, 24), 255);
    // The fill shows through by 63/255: green is 133 + 133 * 63/255, about 166, and blue 133 + 195
    // * 63/255, about 181.
    EXPECT_NEAR(Channel(lit, 16), 133, 2);
    EXPECT_NEAR(Channel(lit, 8), 166, 2);
    EXPECT_NEAR(Channel(lit, 0), 181, 2);
    // Screen 2's quadrants: a dashed line across the middle and one down it.
    int across = 0;
    int down = 0;
    // Dashes of 9 in a period of 12 should light about 90 of 120 pixels; the upper bound proves
    // that there are gaps.
    for (LONG i = 0; i < 120; ++i) {
        across += PanelPixel(276 + 10 + i, 6 + 79) == kOpaqueWhite ? 1 : 0;
        down += PanelPixel(276 + 135, 6 + 10 + i) == kOpaqueWhite ? 1 : 0;
    }
    EXPECT_GT(across, 60);
    EXPECT_LT(across, 120);
    EXPECT_GT(down, 60);
    EXPECT_LT(down, 120);

    // Leaving the cells takes the highlight away.
    const RECT panel = PanelRect();
    panel_->TrackDrag({panel.left + 1, panel.top + 1});
    EXPECT_EQ(PanelPixel(6 + 200, 6 + 80), kFill);
}

} // namespace
} // namespace Lumira
