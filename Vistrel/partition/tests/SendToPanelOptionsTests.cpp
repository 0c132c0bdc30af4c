/*
 * Checks how feature bits and layouts change the send-to panel: which screens get a slot, where
 * the panel stands, and what a cursor position highlights, previews and snaps. The panel tests set
 * bits through the fixture, build the panel, open a drag and move the cursor step by step, reading
 * the queued messages between steps. Since a step may post only when the target changes, the order
 * of steps and the points where the queue is emptied decide the expected counts. The plain tests
 * feed the geometry, ordering and span helpers fixed numbers, so a failure there explains one in
 * the panel.
 */
#include "Vistrel/partition/windows/SendToPanelOptions.h"

#include "Vistrel/partition/layout/SpanHitTest.h"
#include "Vistrel/partition/PartitionFeatures.h"
#include "Vistrel/partition/tests/SendToPanelFixture.h"
#include "Vistrel/partition/windows/DPThumbnail.h"

#include "Platform/desktop/DwmThumbnails.h"
#include "Platform/gdiplus/GdiplusImages.h"

#include <gtest/gtest.h>

namespace Lumira {

void PrintTo(const RECT& r, std::ostream* os);

namespace {

using PanelTests::SendToPanelTest;

// Reduces the slots to their rectangles so that one comparison checks both which screens are
// present and where they stand.
std::map<std::uint32_t, RECT> SlotRects(const SendToPanel& panel)
{
    std::map<std::uint32_t, RECT> rects;
    for (const auto& [screen, slot] : panel.Slots()) {
        rects.emplace(screen, slot.rect);
    }
    return rects;
}

// Runs the fixture on the plug-in without customisation.
class DefaultLookTest : public SendToPanelTest {
protected:
    DefaultLookTest() : SendToPanelTest(false) {}
};

TEST_F(DefaultLookTest, WithoutCustomisationSlotsStandInARowInThePanelsBuiltInSize)
{
    // The name must be set before Build, because the picture with the description is drawn there.
    displays_->Amend(displays_->GetScreenByNumber(1), [](DisplayInfo& record) { record.monitorName = "One"; });
    Build(false);

    // Two slots 268 wide, 16 between them and 32 at each side: 32 + 268 + 16 + 268 + 32 = 616. The
    // height is 32 + 156 + 32 = 220.
    EXPECT_EQ(panel_->PanelSize().cx, 616);
    EXPECT_EQ(panel_->PanelSize().cy, 220);
    EXPECT_EQ(SlotRects(*panel_), (std::map<std::uint32_t, RECT>{{1, {32, 32, 300, 188}}, {2, {316, 32, 584, 188}}}));

    // The description in dark grey across the picture's middle only; no padding, so the cells start at 8.
    const PanelBitmap picture = panel_->GetThumbnailPicture(1);
    ASSERT_NE(picture, nullptr);
    int dark = 0;
    int darkElsewhere = 0;
    for (INT y = 0; y < 156; ++y) {
        for (INT x = 0; x < 268; ++x) {
            std::uint32_t argb = 0;
            ASSERT_EQ(Platform::Gdiplus::GdipBitmapGetPixel(picture.get(), x, y, &argb), Platform::Gdiplus::Ok);
            // A fully transparent pixel also has no red, so the alpha test keeps it from counting
            // as dark text.
            const bool isDark = (argb >> 24) > 0x80 && ((argb >> 16) & 0xFF) < 0x40;
            (y >= 68 && y <= 88 ? dark : darkElsewhere) += isDark ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 20);
    EXPECT_EQ(darkElsewhere, 0);
    PanelThumbnail record;
    ASSERT_TRUE(panel_->GetThumbnailRecord(1, record));
    // The width from 8 to 260 is 252, and half of it, 126, ends the first column at 134.
    EXPECT_EQ(record.rects[1], (RECT{8, 8, 134, 148}));
}

TEST(SendToPanelOptions, ScreensAreOrderedByTheirPositionLeftToRightThenTopDown)
{
    std::vector<ScreenPlace> order;
    // Screens 1, 3 and 4 share the left edge 0, so their tops (-1080, 0, 1080) decide between
    // them, while screen 2 at -1920 comes before them. The insertion order differs from the result
    // on purpose.
    for (const ScreenPlace& place : {ScreenPlace{1, 0, 0, 1920, 1080}, ScreenPlace{2, -1920, 0, 1920, 1080},
                                     ScreenPlace{3, 0, -1080, 1920, 1080}, ScreenPlace{4, 0, 1080, 1920, 1080}}) {
        InsertByPosition(order, place);
    }
    std::vector<std::uint32_t> screens;
    for (const ScreenPlace& place : order) {
        screens.push_back(place.screen);
    }
    EXPECT_EQ(screens, (std::vector<std::uint32_t>{2, 3, 1, 4}));
    // The index counts from zero: 32 + 2 * (268 + 16) = 600.
    EXPECT_EQ(DefaultSlotRect(2), (RECT{600, 32, 868, 188}));
}

TEST_F(SendToPanelTest, UnderBit6OnlyTheFirstCellIsHighlightedPreviewedAndSnapped)
{
    {
        // Only screen 1 gets the lock bit. Its entry replaces the common flags, so ProductVariant
        // is given again.
        std::lock_guard lock(knobs_.mutex);
        knobs_.screenFlags[1] = PartitionFeature::ProductVariant | PartitionFeature::ScreenLocked;
    }
    Build();
    StartDrag(notepad_, {900, 600});

    panel_->TrackDrag(OverCell(1, 2));
    EXPECT_FALSE(panel_->HighlightVisible());
    // Reading the previews also empties the queue, so the two counted below come from the later
    // steps alone.
    EXPECT_TRUE(Previews().empty());
    panel_->TrackDrag(OverCell(1, 1));
    EXPECT_TRUE(panel_->HighlightVisible());
    panel_->TrackDrag(OverCell(1, 2));
    EXPECT_FALSE(panel_->HighlightVisible());
    const std::vector<PartitionMessage> previews = Previews();
    ASSERT_EQ(previews.size(), 2u);
    // PackCell takes span, screen and cell. Entering cell 1 previews it; moving on to a cell that
    // is not offered posts 0, which names no cell and withdraws the preview.
    EXPECT_EQ(previews[0].param2, PackCell(0, 1, 1));
    EXPECT_EQ(previews[1].param2, 0u);

    panel_->Drop(OverCell(1, 2));
    EXPECT_TRUE(Snaps().empty());
    panel_->Drop(OverCell(2, 2)); // another screen keeps all its cells
    ASSERT_EQ(Snaps().size(), 1u);
    EXPECT_EQ(Snaps()[0].cell, 2u);
}

TEST_F(SendToPanelTest, UnderBit14ABenQScreenOnLayout10IsLeftOutUntilItTakesAnotherLayout)
{
    SetFlags(PartitionFeature::ProductVariant | PartitionFeature::BenQLine);
    // The maker is matched although the name has more text after it.
    displays_->Amend(displays_->GetScreenByNumber(2), [](DisplayInfo& record) { record.manufacturer = "BenQ Corp"; });
    SetLayout(2, 10);
    Build(false);
    EXPECT_EQ(SlotRects(*panel_), (std::map<std::uint32_t, RECT>{{1, {6, 6, 276, 164}}}));
    EXPECT_EQ(panel_->PanelSize().cx, 552) << "the bounds still hold both screens";

    // Another layout gives it the slot it would have had.
    SetLayout(2, 4);
    // SetLayout alone changes only the plug-in's answer; this call makes the panel act on it.
    panel_->UpdateScreenSlot(2, 4);
    EXPECT_EQ(SlotRects(*panel_)[2], (RECT{276, 6, 546, 164}));
    PanelThumbnail record;
    EXPECT_TRUE(panel_->GetThumbnailRecord(2, record));
    // Four quadrants and the unused entry 0.
    EXPECT_EQ(record.count, 5);

    // Another maker on layout 10 is not left out.
    displays_->Amend(displays_->GetScreenByNumber(2), [](DisplayInfo& r) { r.manufacturer = "Norvik"; });
    SetLayout(2, 10);
    Build(false);
    EXPECT_EQ(panel_->Slots().size(), 2u);
}

TEST(SendToPanelOptions, MakersAreLeftOutOnlyOnLayout10UnderTheirBits)
{
    // Each rule needs layout 10, its maker and its full set of bits. 0x4000 is enough for the
    // first maker, while the second, known by two spellings, needs both 0x8000 and 0x10000: either
    // alone leaves the screen in. An empty maker never matches in this table.
    const struct {
        std::uint32_t flags;
        std::int32_t layout;
        const char* maker;
        bool leftOut;
    } cases[] = {
        {0x4000, 10, "BenQ", true},     {0x4000, 4, "BenQ", false},         {0x0, 10, "BenQ", false},
        {0x18000, 10, "ASUSTeK", true}, {0x18000, 10, "AUS", true},         {0x8000, 10, "ASUSTeK", false},
        {0x10000, 10, "AUS", false},    {0x18000, 10, "BenQ", false},       {0x4000, 10, "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsScreenLeftOut(c.flags, c.layout, c.maker), c.leftOut) << c.flags << " " << c.maker;
    }
}

TEST_F(SendToPanelTest, UnderBit5ThePanelStaysPutAndClosesWhenTheCursorGoesFarAway)
{
    SetFlags(PartitionFeature::ProductVariant | PartitionFeature::FixedPanel);
    Build();
    StartDrag(notepad_, {900, 600}); // centre (1176, 515)
    // The limit is the panel's width plus 200, measured from its centre: 752 pixels away still
    // keeps the panel open and 753 closes it.
    ASSERT_TRUE(Platform::SetCursorPos(1176 + 552 + 200, 515));
    EXPECT_TRUE(panel_->FollowCursorMoved({1176 + 552 + 200, 515}));
    EXPECT_EQ(PanelRect().left, 900);
    EXPECT_EQ(panel_->DraggedWindow(), notepad_);

    // The real cursor is not moved again, so the point passed in is what decides. The result is
    // true both when the panel stays and when it closes.
    EXPECT_TRUE(panel_->FollowCursorMoved({1176 + 552 + 201, 515}));
    EXPECT_EQ(panel_->DraggedWindow(), nullptr);
    EXPECT_FALSE(Platform::IsWindowVisible(panel_->PanelWindow()));
    (void)PartitionMessageQueue::TakeAll();
    // With no dragged window left, moving over a cell must not post a preview.
    panel_->TrackDrag(OverCell(1, 2));
    EXPECT_TRUE(Previews().empty());
}

TEST_F(SendToPanelTest, UnderBit7ThePanelStandsCentredAtTheTopOfTheCursorsWorkArea)
{
    SetFlags(PartitionFeature::ProductVariant | PartitionFeature::PanelOverWorkArea);
    Build();
    StartDrag(notepad_, {2500, 600});
    // Screen 2 starts at 1920 and its middle is 960 further on; half the panel's 552 pixels is
    // 276, so the left edge is 2604.
    EXPECT_EQ(PanelRect().left, 1920 + 960 - 276);
    EXPECT_EQ(PanelRect().top, 8);
    // Following the cursor onto the first screen moves it there.
    ASSERT_TRUE(Platform::SetCursorPos(300, 600));
    EXPECT_TRUE(panel_->FollowCursorMoved({300, 600}));
    EXPECT_EQ(PanelRect().left, 960 - 276);
}

TEST_F(SendToPanelTest, UnderBit3AScreensFrameTakesAHalfOrQuarterOfThatScreen)
{
    SetFlags(PartitionFeature::ProductVariant | PartitionFeature::ScreenFrames);
    Build();
    StartDrag(notepad_, {900, 600});
    const RECT panel = PanelRect();
    // Slot 1 {6, 6, 276, 164}: its frame {-1, -1, 283, 171} with 15-pixel bands.
    panel_->TrackDrag({panel.left + 4, panel.top + 80}); // left band
    PanelDropState state = panel_->DropState();
    EXPECT_EQ(state.frameDropRect, (RECT{14, 14, 141, 156}));
    EXPECT_EQ(state.screen, 1u);
    EXPECT_TRUE(panel_->HighlightVisible());
    const std::vector<PartitionMessage> posted = PartitionMessageQueue::TakeAll();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, DP_MSG_PREVIEW_RECT);
    // The message carries a FractionRect that the receiver takes over; the unique_ptr frees it.
    const std::unique_ptr<FractionRect> where = TakeFromMessage(posted[0].param2);
    ASSERT_NE(where, nullptr);
    EXPECT_EQ(where->display, 1);
    EXPECT_FLOAT_EQ(where->x, 0.0f);
    EXPECT_FLOAT_EQ(where->width, 127.0f / 254.0f);
    EXPECT_FLOAT_EQ(where->height, 1.0f);

    // The bottom band hands over to the cells; a new step forgets the frame.
    panel_->TrackDrag({panel.left + 70, panel.top + 160});
    state = panel_->DropState();
    // A right edge of -1 marks an empty rectangle, meaning that no frame target is set.
    EXPECT_EQ(state.frameDropRect.right, -1);
    EXPECT_FALSE(panel_->HighlightVisible());
    // Inside the bands the cells answer as without frames.
    panel_->TrackDrag(OverCell(1, 2));
    EXPECT_EQ(panel_->HoverCell(), PackCell(0, 1, 2));
    EXPECT_EQ(panel_->DropState().frameDropRect.right, -1);
}

TEST(SendToPanelOptions, FrameCodesCutTheShrunkSlot)
{
    const RECT slot{0, 0, 216, 116}; // shrunk: {8, 8, 208, 108}
    // Code 1 takes the whole shrunk slot, 3 and 4 the left and right halves, and 5 to 8 the
    // quarters from top left to bottom right. Code 2, the bottom band, gives the empty rectangle.
    const struct {
        std::int32_t code;
        RECT target;
    } cases[] = {
        {1, {8, 8, 208, 108}},  {3, {8, 8, 108, 108}},  {4, {108, 8, 208, 108}}, {5, {8, 8, 108, 58}},
        {6, {108, 8, 208, 58}}, {7, {8, 58, 108, 108}}, {8, {108, 58, 208, 108}}, {2, {0, 0, -1, -1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FrameTarget(slot, c.code), c.target) << c.code;
    }
    const ScreenFrame frame = FrameAroundSlot(slot);
    EXPECT_EQ(frame.rect, (RECT{-7, -7, 223, 123}));
    // The frame reaches 7 pixels beyond the slot. A corner wins over the two edges that meet
    // there, and both the inside and any point beyond the frame give 0.
    EXPECT_EQ(FrameBandAt(frame, {-7, -7}), 5);
    EXPECT_EQ(FrameBandAt(frame, {100, 120}), 2);
    EXPECT_EQ(FrameBandAt(frame, {220, 50}), 4);
    EXPECT_EQ(FrameBandAt(frame, {100, 50}), 0);
    EXPECT_EQ(FrameBandAt(frame, {300, 50}), 0);
}

TEST_F(SendToPanelTest, UnderBit4TheBandBetweenTwoCellsTakesBoth)
{
    SetFlags(PartitionFeature::ProductVariant | PartitionFeature::CellBand);
    Build();
    StartDrag(notepad_, {900, 600});
    const RECT panel = PanelRect();
    const POINT middle = OverCell(1, 1); // cell 1 {16, 16, 141, 154} in the panel
    // Hovering the cell first and emptying the queue gets its own preview out of the way. The step
    // to the outer edge keeps the same cell and posts nothing, so the single message read below
    // belongs to the shared band.
    panel_->TrackDrag(middle);
    (void)PartitionMessageQueue::TakeAll();

    // The outer edge's band touches no other cell: the cell alone, as without the bit.
    panel_->TrackDrag({panel.left + 18, middle.y});
    EXPECT_EQ(panel_->DropState().dropRect.right, -1);
    EXPECT_EQ(panel_->HighlightRect(), (RECT{16, 16, 141, 154}));

    // On the band at its right edge: both columns.
    panel_->TrackDrag({panel.left + 143, middle.y});
    // The band around cell 1 runs 5 pixels to either side of its edge, here from 136 to 146. Cell
    // 2 starts at 142, so 4 pixels of it are covered and both cells are joined.
    const PanelDropState state = panel_->DropState();
    EXPECT_EQ(state.dropRect, (RECT{16, 16, 266, 154}));
    EXPECT_EQ(state.screen, 1u);
    EXPECT_EQ(panel_->HighlightRect(), state.dropRect);
    const std::vector<PartitionMessage> posted = PartitionMessageQueue::TakeAll();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, DP_MSG_PREVIEW_RECT);
    EXPECT_NE(TakeFromMessage(posted[0].param2), nullptr);
}

TEST(SendToPanelOptions, ABandStripCollectsTheCellsItOverlapsByMoreThan2Pixels)
{
    const std::vector<RECT> cells{{10, 10, 135, 79}, {10, 80, 135, 148}, {136, 10, 260, 148}};
    const ScreenFrame band = BandAroundCell(cells[0]);
    EXPECT_EQ(band.rect, (RECT{5, 5, 140, 84}));
    // The strip is 10 pixels deep and stops short of the corners, which have codes of their own.
    EXPECT_EQ(BandStrip(band, 2), (RECT{15, 74, 130, 84}));
    // The strip covers 5 rows of the first cell and 4 of the second, and its right end at 130 does
    // not reach the third at 136. The result is the union of the cells hit and their number.
    const auto [below, belowCount] = CellsAcross(cells, BandStrip(band, 2));
    EXPECT_EQ(belowCount, 2);
    EXPECT_EQ(below, (RECT{10, 10, 135, 148}));
    // Code 8 is the bottom right corner, {130, 74, 140, 84}, which reaches 4 pixels into the third
    // cell as well.
    const auto [corner, cornerCount] = CellsAcross(cells, BandStrip(band, 8));
    EXPECT_EQ(cornerCount, 3);
    EXPECT_EQ(corner, (RECT{10, 10, 260, 148}));
    // 2 pixels into a neighbour are not enough.
    EXPECT_EQ(CellsAcross(cells, RECT{100, 20, 138, 40}).second, 1);
}

TEST(SendToPanelOptions, TheSpanFollowsTheCodesOnceTheCursorLeftItsFirstOne)
{
    // `first` is the code under the cursor on entering the cell and `codes` are the later ones;
    // `spans` is what must hold after each. Code 9 is the border, 0 the middle and -1 outside the
    // cell.
    const struct {
        const char* name;
        std::int32_t first;
        std::vector<std::int32_t> codes;
        std::vector<std::int32_t> spans;
    } cases[] = {
        {"middle, then the right fifth", 0, {0, 4, 4, 2}, {0, 4, 4, 2}},
        // From the border a part only becomes pending; the one after it counts.
        {"from the border", 9, {9, 3, 4, 0, 4}, {0, 0, 4, 0, 4}},
        {"from the border to the middle", 9, {0, 2}, {0, 2}},
        {"leaving the cell clears it", 1, {-1, 3}, {-1, 3}},
    };
    for (const auto& c : cases) {
        SpanChoiceState state;
        // Entering takes the whole cell whatever part the cursor is on, so the span starts at 0
        // even for code 1.
        state.Enter(c.first);
        EXPECT_EQ(state.Span(), 0) << c.name;
        std::vector<std::int32_t> spans;
        for (std::int32_t code : c.codes) {
            (void)state.Next(code);
            spans.push_back(state.Span());
        }
        EXPECT_EQ(spans, c.spans) << c.name;
    }
}

TEST_F(SendToPanelTest, UnderBit0APartOfTheHoveredCellIsPreviewedAndDropped)
{
    SetFlags(PartitionFeature::ProductVariant | PartitionFeature::SpanChoice);
    Build();
    StartDrag(notepad_, {900, 600});
    const POINT middle = OverCell(1, 2); // cell 2 {142, 16, 266, 154} in the panel
    const RECT panel = PanelRect();
    // Starting in the middle matters: had the drag entered the cell in the right fifth, that part
    // would not have counted yet.
    panel_->TrackDrag(middle);
    panel_->TrackDrag({panel.left + 262, middle.y}); // the right fifth
    EXPECT_EQ(panel_->Span(), 4);
    // Cell 2 is 124 wide in the panel, so its right fifth begins near 241 and holds x 262. Span 4
    // takes the right half, from 142 + 62 = 204.
    EXPECT_EQ(panel_->HighlightRect(), (RECT{204, 16, 266, 154}));
    const std::vector<PartitionMessage> previews = Previews();
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_EQ(previews[1].param2, PackCell(4, 1, 2));

    panel_->Drop({panel.left + 262, middle.y});
    ASSERT_EQ(Snaps().size(), 1u);
    EXPECT_EQ(Snaps()[0].span, 4u);
}

TEST_F(SendToPanelTest, UnderBit10ALiveThumbnailOfTheDraggedWindowStandsBehindThePanel)
{
    SetFlags(PartitionFeature::ProductVariant | PartitionFeature::ThumbnailWindow | PartitionFeature::PanelOverWorkArea);
    Build();
    HWND window = DPThumbnail::Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Platform::GetClassName(window), DPThumbnail::ClassName);
    EXPECT_EQ(Platform::GetWindowText(window), "Thumbnail");
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(Platform::GetLayeredWindowAttributes(window, &key, &alpha, &flags));
    // A COLORREF stores blue, green, red from high to low, so this is the thumbnails' fill
    // 0x0085C3. Only LWA_ALPHA is set, so the key colour has no effect and alpha 255 leaves the
    // window opaque.
    EXPECT_EQ(key, 0xC38500u);
    EXPECT_EQ(alpha, 255);
    EXPECT_EQ(flags, LWA_ALPHA);

    StartDrag(notepad_, {900, 600});
    panel_->PlaceOverWorkArea({900, 600});
    RECT placed{};
    ASSERT_TRUE(Platform::GetWindowRect(window, &placed));
    const RECT panel = PanelRect();
    EXPECT_EQ(placed, (RECT{panel.left + 70, panel.top + 10, panel.left + 70 + 250, panel.top + 10 + 138}));
    const std::vector<Platform::DwmThumbnailRecord> thumbnails = Platform::RegisteredThumbnails();
    ASSERT_EQ(thumbnails.size(), 1u);
    EXPECT_EQ(thumbnails[0].source, notepad_);
    EXPECT_EQ(thumbnails[0].destination, window);
    // The destination is in the thumbnail window's own client coordinates, so it starts at 0, 0
    // and fills the window.
    EXPECT_EQ(thumbnails[0].properties.rcDestination, (RECT{0, 0, 250, 138}));
    EXPECT_TRUE(Platform::IsWindowVisible(window));

    // Hiding the panel must hide the thumbnail too, since it is a separate window.
    panel_->Show(false);
    EXPECT_FALSE(Platform::IsWindowVisible(window));
}

} // namespace
} // namespace Lumira
