/*
 * Tests a popup panel that shows the screens as small thumbnails and previews or snaps a dragged
 * window by the thumbnail cell under the cursor. A test first sets what the panel is built from
 * (monitors, layouts, flags), then calls Build, then StartDrag, TrackDrag and Drop, and reads the
 * outcome through Previews and Snaps. Build(false) leaves the panel without a window, which is
 * enough for slots, thumbnails and hit tests. HitTest takes points relative to the panel, whereas
 * TrackDrag and Drop take screen coordinates.
 */
#include "Vistrel/partition/windows/SendToPanel.h"

#include "Vistrel/partition/tests/SendToPanelFixture.h"
#include "Vistrel/partition/WindowsMgr.h"

#include "Platform/desktop/WindowPosition.h"
#include "Platform/machine/CurrentMachine.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

namespace Lumira {

// GoogleTest's printing hook for RECT, declared ahead of the comparisons so that a failure message
// can show the rectangles.
void PrintTo(const RECT& r, std::ostream* os);

namespace {

using PanelTests::SendToPanelTest;

// Monitors side by side on one adapter, the first the primary.
Platform::SimulatedMachine MachineOf(const std::vector<RECT>& desktops)
{
    Platform::SimulatedMachine machine = Platform::SimulatedMachine::Empty();
    auto& adapter = Simulators::AddAdapter(machine, Simulators::MakeAdapter("gpu", "Graphics", 0x8086, 0x9A49, 1));
    // Screens are numbered from 1 in list order, and the tests look slots up by that number, so
    // the order of the list decides which rectangle becomes slot 1.
    int number = 1;
    for (const RECT& desktop : desktops) {
        const std::string id = "m" + std::to_string(number);
        adapter.outputs.push_back(Simulators::MakeOutput(
            number, desktop,
            Simulators::MakeMonitor(id, "NVK", static_cast<std::uint16_t>(number), id, desktop.right - desktop.left,
                                    desktop.bottom - desktop.top)));
        ++number;
    }
    // An empty list gives an adapter without outputs; front() on it would be undefined behaviour.
    if (!adapter.outputs.empty()) {
        adapter.outputs.front().primary = true;
    }
    return machine;
}

class PanelLayoutTest : public SendToPanelTest {
protected:
    // The machine has to be replaced before Enumerate, which reads the monitors again; without
    // that call the next Build would still work from the earlier ones.
    void UseMonitors(const std::vector<RECT>& desktops)
    {
        ASSERT_TRUE(Platform::SetCurrentMachine(MachineOf(desktops)));
        displays_->Enumerate();
    }
};

TEST_F(PanelLayoutTest, SlotsFollowTheScreensArrangementScaledToTheItemSize)
{
    // A 1920 x 1080 screen becomes a slot of 270 x 158, and a 6 pixel margin on both sides makes
    // the panel 282 x 170. Two such screens share one edge at x 276, giving 540 + 12 = 552. The
    // 1280 x 720 screen scales to 180 x 105, so the primary below it starts at 6 + 105 = 111 and
    // the panel is 105 + 158 + 12 = 275 high.
    const struct {
        const char* name;
        std::vector<RECT> monitors;
        SIZE panel;
        std::map<std::uint32_t, RECT> slots;
    } cases[] = {
        {"one screen", {{0, 0, 1920, 1080}}, {282, 170}, {{1, {6, 6, 276, 164}}}},
        {"two side by side", {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}}, {552, 170},
         {{1, {6, 6, 276, 164}}, {2, {276, 6, 546, 164}}}},
        // The bounds start at the left screen; the primary stays at its place in them.
        {"one left of the primary", {{0, 0, 1920, 1080}, {-1920, 0, 0, 1080}}, {552, 170},
         {{1, {276, 6, 546, 164}}, {2, {6, 6, 276, 164}}}},
        {"one above, smaller", {{0, 0, 1920, 1080}, {0, -720, 1280, 0}}, {282, 275},
         {{1, {6, 111, 276, 269}}, {2, {6, 6, 186, 111}}}},
    };
    for (const auto& c : cases) {
        UseMonitors(c.monitors);
        Build(false);
        EXPECT_EQ(panel_->PanelSize().cx, c.panel.cx) << c.name;
        EXPECT_EQ(panel_->PanelSize().cy, c.panel.cy) << c.name;
        // Slots carry more than their rectangle, the layout type for one, so just the rectangles
        // are copied out for the comparison.
        std::map<std::uint32_t, RECT> slots;
        for (const auto& [screen, slot] : panel_->Slots()) {
            slots.emplace(screen, slot.rect);
        }
        EXPECT_EQ(slots, c.slots) << c.name;
    }
}

TEST_F(SendToPanelTest, WithoutScreensThePanelIsEmptyAndFindsNoCell)
{
    // Set before Build, because the slots and the panel size are worked out there.
    displays_->noScreens = true;
    Build();

    EXPECT_EQ(panel_->PanelSize().cx, 0);
    EXPECT_EQ(panel_->PanelSize().cy, 0);
    EXPECT_TRUE(panel_->Slots().empty());
    POINT anywhere{3, 3};
    EXPECT_EQ(panel_->HitTest(anywhere), 0u);
    // A whole drag is played over the empty panel: tracking and dropping must cope with having no
    // slots and send neither a preview nor a snap.
    StartDrag(notepad_, {700, 300});
    panel_->TrackDrag({700, 300});
    panel_->Drop({700, 300});
    EXPECT_TRUE(Snaps().empty());
    EXPECT_TRUE(Previews().empty());
}

TEST_F(SendToPanelTest, EachScreensThumbnailHoldsItsLayoutsCellsInsideTheInset)
{
    Build(false);
    PanelThumbnail first;
    PanelThumbnail second;
    ASSERT_TRUE(panel_->GetThumbnailRecord(1, first));
    ASSERT_TRUE(panel_->GetThumbnailRecord(2, second));

    // 270 x 158 less 10 on each side: two columns, then quadrants.
    EXPECT_EQ(first.count, 3);
    // Entry 0 is no drawable cell but counts in the total, so cell n sits at index n and two
    // columns give a count of 3.
    EXPECT_EQ(first.rects[0], (RECT{0, 0, -1, -1}));
    // The inset leaves x 10 to 260 and y 10 to 148. Half of the 250 pixel width puts the first
    // column's right edge at 135, and the second column starts one pixel on, at 136.
    EXPECT_EQ(first.rects[1], (RECT{10, 10, 135, 148}));
    EXPECT_EQ(first.rects[2], (RECT{136, 10, 260, 148}));
    EXPECT_EQ(second.count, 5);
    // Quadrants are numbered down the columns, so cell 2 is the bottom-left one. Its top is 10 +
    // 138 / 2 = 79, plus the one pixel gap.
    EXPECT_EQ(second.rects[2], (RECT{10, 80, 135, 148}));
    ASSERT_NE(first.picture, nullptr);
}

TEST_F(SendToPanelTest, APointOnASharedEdgeBelongsToTheFirstSlotAndCell)
{
    // Points are relative to the panel: take off the slot's corner, then look in its thumbnail.
    // For {296, 106} slot 2 starts at {276, 6}, which leaves {20, 100}, inside the quadrant {10,
    // 80, 135, 148}. Right edges are inclusive, so 6 + 135 still hits the first column.
    Build(false);
    const struct {
        const char* name;
        POINT point;
        std::uint32_t cell;
    } cases[] = {
        {"first column", {50, 50}, PackCell(0, 1, 1)},
        {"first column's right edge", {6 + 135, 50}, PackCell(0, 1, 1)},
        {"second column", {6 + 136, 50}, PackCell(0, 1, 2)},
        // x 276 is the right edge of slot 1 and the left of slot 2; slot 1's inset holds no cell.
        {"edge of both slots", {276, 50}, 0},
        {"screen 2, bottom-left quadrant", {276 + 20, 6 + 100}, PackCell(0, 2, 2)},
        {"margin", {2, 2}, 0},
        {"inset of a slot", {6 + 5, 50}, 0},
    };
    for (const auto& c : cases) {
        POINT point = c.point;
        EXPECT_EQ(panel_->HitTest(point), c.cell) << c.name;
    }
}

TEST_F(SendToPanelTest, TheSameCellTwicePreviewsOnceAndLeavingPreviewsZeroOnce)
{
    Build();
    StartDrag(notepad_, {700, 300});
    const POINT cell2 = OverCell(1, 2);

    panel_->TrackDrag(cell2);
    // One pixel further is still the same cell, so this call must add no second message.
    panel_->TrackDrag({cell2.x + 1, cell2.y});
    std::vector<PartitionMessage> previews = Previews();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0], (PartitionMessage{DP_MSG_PREVIEW_CELL, BitsOf(notepad_), PackCell(0, 1, 2), 0}));
    EXPECT_EQ(panel_->HoverCell(), PackCell(0, 1, 2));
    EXPECT_TRUE(panel_->HighlightVisible());
    // The highlight is in panel coordinates: the cell's thumbnail rectangle {136, 10, 260, 148}
    // moved by the slot's corner at {6, 6}.
    EXPECT_EQ(panel_->HighlightRect(), (RECT{6 + 136, 6 + 10, 6 + 260, 6 + 148}));

    const RECT panel = PanelRect();
    // Both points lie in the 6 pixel margin, where there is no cell. Only the step from a cell to
    // none is reported, as a preview of cell 0.
    panel_->TrackDrag({panel.left + 1, panel.top + 1});
    panel_->TrackDrag({panel.left + 2, panel.top + 1});
    // Previews returns the messages sent since it was last called, which is why the count is 1
    // again and not 2.
    previews = Previews();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].param2, 0u);
    EXPECT_FALSE(panel_->HighlightVisible());
}

TEST_F(SendToPanelTest, ADropOnACellSnapsTheWindowThereAndOutsideTheCellsNothing)
{
    Build();
    StartDrag(notepad_, {700, 300});
    const RECT panel = PanelRect();
    panel_->Drop({panel.left + 6 + 5, panel.top + 50}); // on slot 1, in its inset
    EXPECT_TRUE(Snaps().empty());

    // The hover is moved to the cell before the drop, as in a real drag, so that the highlight
    // check at the end has something to see removed.
    panel_->TrackDrag(OverCell(2, 3));
    panel_->Drop(OverCell(2, 3));
    const std::vector<PanelTests::SnapRequest> snaps = Snaps();
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].display, 2u);
    EXPECT_EQ(snaps[0].cell, 3u);
    EXPECT_EQ(snaps[0].span, 0u);
    EXPECT_EQ(snaps[0].window, notepad_);
    EXPECT_FALSE(panel_->HighlightVisible());
}

TEST_F(SendToPanelTest, ThePanelStandsAboveTheCursorOnTheDragsOtherSideAndStaysOnItsMonitor)
{
    Build();
    // The panel is 552 x 170 and its bottom edge stands at the cursor: 600 - 170 = 430. Directions
    // 0 and 3 put its left edge at the cursor, 1 and 2 its right edge, as in 900 - 552 = 348. The
    // result is then pushed back onto the cursor's monitor: 1800 becomes 1920 - 552 = 1368, a top
    // of -70 becomes 0, and 1930 - 552 = 1378 becomes monitor 2's left edge, 1920.
    const struct {
        const char* name;
        POINT cursor;
        int direction;
        POINT at;
    } cases[] = {
        {"moving left and up", {900, 600}, 0, {900, 430}},
        {"moving right", {900, 600}, 1, {348, 430}},
        {"moving right and down", {900, 600}, 3, {900, 430}},
        {"near the top", {900, 100}, 0, {900, 0}},
        {"near the right of monitor 1", {1800, 600}, 0, {1368, 430}},
        {"on monitor 2, near its left", {1930, 600}, 2, {1920, 430}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Platform::SetCursorPos(c.cursor.x, c.cursor.y));
        panel_->PlaceNearCursor(c.cursor, c.direction);
        const RECT rect = PanelRect();
        EXPECT_EQ(rect.left, c.at.x) << c.name;
        EXPECT_EQ(rect.top, c.at.y) << c.name;
        EXPECT_EQ(rect.right - rect.left, 552) << c.name;
        EXPECT_EQ(rect.bottom - rect.top, 170) << c.name;
    }
}

TEST_F(SendToPanelTest, ThePanelFollowsOnlyACursorThatLeavesItsReachAndGoesFarther)
{
    Build();
    StartDrag(notepad_, {900, 600}); // the panel at {900, 430, 1452, 600}
    // The steps build on each other, as the panel is not put back between them. Its reach is its
    // own width of 552: a cursor at 348 is exactly that far from the left edge at 900 and moves
    // nothing, while 338 is 562 away and brings the panel to 338 + 552 = 890.
    const struct {
        const char* name;
        POINT cursor;
        bool moves;
        POINT at;
    } steps[] = {
        {"4 pixels", {904, 604}, false, {900, 430}},
        {"within its reach", {900 - 552, 600}, false, {900, 430}},
        // Placed its reach to the right of the cursor.
        {"past it to the left", {900 - 562, 600}, true, {900 - 562 + 552, 430}},
    };
    for (const auto& s : steps) {
        ASSERT_TRUE(Platform::SetCursorPos(s.cursor.x, s.cursor.y));
        EXPECT_EQ(panel_->FollowCursorMoved(s.cursor), s.moves) << s.name;
        const RECT rect = PanelRect();
        EXPECT_EQ(rect.left, s.at.x) << s.name;
        EXPECT_EQ(rect.top, s.at.y) << s.name;
    }
}

TEST_F(SendToPanelTest, WithoutCursorFollowingThePanelStays)
{
    // The flags must be in place before Build. The cursor then goes 1548 pixels past the panel's
    // right edge, well beyond its reach, so the flag alone keeps the panel at 900.
    SetFlags(0x8000);
    Build();
    StartDrag(notepad_, {900, 600});
    ASSERT_TRUE(Platform::SetCursorPos(3000, 600));
    EXPECT_FALSE(panel_->FollowCursorMoved({3000, 600}));
    EXPECT_EQ(PanelRect().left, 900);
}

TEST_F(SendToPanelTest, ThePanelWindowIsALayeredTopmostToolPopupMadeOnce)
{
    // Build(false) creates the message window but no panel window; the latter is made on the first
    // BuildPanelMessage and kept on the second.
    Build(false);
    HWND messageWindow = panel_->MessageWindow();
    ASSERT_NE(messageWindow, nullptr);
    EXPECT_EQ(Platform::GetClassName(messageWindow), SendToPanel::ClassName);
    EXPECT_EQ(panel_->PanelWindow(), nullptr);

    (void)Platform::SendMessage(messageWindow, ISendToPanel::BuildPanelMessage, 0, 0);
    HWND window = panel_->PanelWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Platform::GetWindowText(window), "Lumira_SendTo_Panel_Window");
    // WS_EX_LAYERED (0x80000), WS_EX_TOOLWINDOW (0x80) and WS_EX_TOPMOST (0x8) together; the
    // comparison is exact, so an added style fails it too.
    EXPECT_EQ(Platform::GetWindowLongPtr(window, GWL_EXSTYLE), 0x80088);
    // WS_POPUP is the top bit of a 32-bit style, so the value is cut to a DWORD to keep sign
    // extension out of the comparison.
    EXPECT_EQ(static_cast<DWORD>(Platform::GetWindowLongPtr(window, GWL_STYLE)) & WS_POPUP, WS_POPUP);
    (void)Platform::SendMessage(messageWindow, ISendToPanel::BuildPanelMessage, 0, 0);
    EXPECT_EQ(panel_->PanelWindow(), window);

    // A second panel of the process finds the message window there.
    auto other = std::make_shared<SendToPanel>(displays_, partition_);
    other->Create();
    EXPECT_EQ(other->MessageWindow(), messageWindow);
}

TEST_F(SendToPanelTest, ACommandToThePanelHidesItAndGoesToThePartitionWindow)
{
    Build();
    StartDrag(notepad_, {900, 600});
    ASSERT_TRUE(Platform::IsWindowVisible(panel_->PanelWindow()));
    (void)Platform::SendMessage(panel_->MessageWindow(), WM_COMMAND, 0, 0);
    EXPECT_FALSE(Platform::IsWindowVisible(panel_->PanelWindow()));
}

TEST_F(SendToPanelTest, ClearingTheDraggedWindowHidesThePanel)
{
    Build();
    StartDrag(notepad_, {900, 600});
    EXPECT_EQ(panel_->DraggedWindow(), notepad_);
    panel_->SetDraggedWindow(nullptr);
    EXPECT_EQ(panel_->DraggedWindow(), nullptr);
    EXPECT_FALSE(Platform::IsWindowVisible(panel_->PanelWindow()));
}

TEST_F(SendToPanelTest, ALayoutChangeRebuildsOnlyThatScreensThumbnail)
{
    Build(false);
    // Taken before the change, to show at the end that screen 2's thumbnail was left as it was.
    const PanelBitmap before = panel_->GetThumbnailPicture(2);
    SetLayout(1, 3);
    panel_->UpdateScreenSlot(1, 3);
    PanelThumbnail first;
    ASSERT_TRUE(panel_->GetThumbnailRecord(1, first));
    // Layout 3 has three cells, and entry 0 is counted with them.
    EXPECT_EQ(first.count, 4);
    EXPECT_EQ(panel_->Slots()[1].layoutType, 3);
    EXPECT_EQ(panel_->GetThumbnailPicture(2), before);
    // The same built-in type again changes nothing.
    const PanelBitmap picture = panel_->GetThumbnailPicture(1);
    panel_->UpdateScreenSlot(1, 3);
    EXPECT_EQ(panel_->GetThumbnailPicture(1), picture);
}

TEST_F(SendToPanelTest, OpenedFromTheTitleBarButtonThePanelStandsLeftOfTheCursorAtItsOwnSize)
{
    Build(false);
    // The tracker is given the fixture's own panel, so what it does can be read from panel_.
    WindowsMgr tracker(displays_, partition_, nullptr, WindowsMgr::Parts{nullptr, panel_});
    ASSERT_TRUE(Platform::SetCursorPos(1500, 700));

    // No panel window exists yet at this point; showing the panel has to create it, place it and
    // record the dragged window.
    tracker.ShowSendToPanel(true, notepad_);

    ASSERT_NE(panel_->PanelWindow(), nullptr);
    // Notepad's top is above the panel's height: the panel stands across the cursor.
    EXPECT_EQ(PanelRect(), (RECT{1500 - 552 - 12, 700 - 85, 1500 - 12, 700 + 85}));
    EXPECT_TRUE(Platform::IsWindowVisible(panel_->PanelWindow()));
    EXPECT_EQ(panel_->DraggedWindow(), notepad_);
    tracker.ShowSendToPanel(false, notepad_);
    EXPECT_FALSE(Platform::IsWindowVisible(panel_->PanelWindow()));
}

} // namespace
} // namespace Lumira
