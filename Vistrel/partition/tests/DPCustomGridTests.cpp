/*
 * Tests the grid editor's model through the calls an editor makes: clicks, hovers, drags, pinches,
 * undo, erase and revert. Most tests place known cells with SetCells, act on them and compare the
 * resulting pixels. A hover picks the line and sets the mode, and a drag or removal then works on
 * that line, so the hover has to come first. Clicks and drags leave snapshots that Undo takes
 * back, while SetCells and a pinch leave none. The last tests cover extreme coordinates, use from
 * two threads and the model shared by the process.
 */
#include "Vistrel/partition/DPCustomGrid.h"

#include "Vistrel/partition/PartitionFeatures.h"
#include "Vistrel/partition/tests/CustomGridFixture.h"

#include "Vistrel/core/plugins/PlugInBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace Lumira {
namespace {

using Cells = std::vector<RECT>;
using Testing::kWork1;
using Testing::kWork2;
using Testing::kWork3;

// Two columns over the whole of screen 1, and its quadrants.
const Cells kColumns{{0, 0, 959, 1040}, {960, 0, 1920, 1040}};
// In set order: by left, right, top, bottom.
const Cells kQuadrants{{0, 0, 959, 519}, {0, 520, 959, 1040}, {960, 0, 1920, 519}, {960, 520, 1920, 1040}};

// The model loads its grids when it is made, so a test that changes the templates has to make it
// again. Tables of cases also start each case with a new model, which keeps modes, locks and undo
// steps from carrying over.
class DPCustomGridTest : public Testing::CustomGridTest {
protected:
    DPCustomGridTest() : model_(MakeModel()) {}

    Cells CellsOf(std::uint32_t screen)
    {
        Cells cells;
        EXPECT_TRUE(model_->GetCells(screen, cells));
        return cells;
    }
    // The map's [] gives 0 for a screen without an entry, so this cannot tell a missing screen
    // from an empty undo stack.
    std::int32_t UndoCount(std::uint32_t screen) { return model_->GetUndoCounts()[screen]; }
    // The line under the pointer grabbed by hovering.
    void Grab(POINT point, std::int32_t mode)
    {
        // OnHover returns true when the line or mode changes, so grabbing a line that is already
        // held would fail here. A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_TRUE(model_->OnHover(1, point));
        ASSERT_EQ(model_->GetMode(), mode);
    }

    std::unique_ptr<DPCustomGrid> model_;
};

TEST_F(DPCustomGridTest, LoadTurnsEachScreensStoredGridIntoPixelsOfItsWorkArea)
{
    // Index 0 is the grid the model loads. Half of 1920 is 960, where the left cell ends, and the
    // right cell starts at 961.
    partition_.templates[{1, 0}] = {{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}};
    model_ = MakeModel();

    EXPECT_EQ(CellsOf(1), (Cells{{0, 0, 960, 1040}, {961, 0, 1920, 1040}}));
    EXPECT_EQ(CellsOf(2), (Cells{kWork2}));
    EXPECT_EQ(CellsOf(3), (Cells{kWork3}));
    EXPECT_EQ(model_->GetWorkArea(1), kWork1);
    // Loading creates an undo entry of 0 for each screen of the machine and records no step;
    // screen 0 gets no entry.
    EXPECT_EQ(model_->GetUndoCounts(), (std::map<std::uint32_t, std::int32_t>{{1, 0}, {2, 0}, {3, 0}}));
    // Screen 0 is an empty entry; past 8 nothing answers.
    EXPECT_EQ(CellsOf(0), Cells{});
    Cells cells;
    EXPECT_FALSE(model_->GetCells(9, cells));
}

TEST_F(DPCustomGridTest, ThreeClicksOnOneSpotSplitTurnAndDeleteTheLine)
{
    const RECT cell{100, 20, 1099, 1020};
    model_->SetCells(1, {cell});

    GridCursor cursor = GridCursor::Unchanged;
    // The click is 500 pixels from both the top and the bottom, so the line stays at y 520 and the
    // lower cell starts at 521.
    EXPECT_EQ(model_->OnClick(1, {400, 520}, &cursor), DPCustomGrid::SplitMade);
    EXPECT_EQ(cursor, GridCursor::Cross);
    EXPECT_EQ(CellsOf(1), (Cells{{100, 20, 1099, 520}, {100, 521, 1099, 1020}}));
    EXPECT_EQ(UndoCount(1), 1);

    // Within 10 pixels of the first click: the line turns at the middle x.
    EXPECT_EQ(model_->OnClick(1, {410, 510}), DPCustomGrid::SplitTurned);
    // The middle is (100 + 1099) / 2 = 599, rounded down, and the right cell starts at 600.
    EXPECT_EQ(CellsOf(1), (Cells{{100, 20, 599, 1020}, {600, 20, 1099, 1020}}));
    EXPECT_EQ(UndoCount(1), 2);

    // 15 pixels from the second click but 5 from the first, so the distance is measured from the
    // first click. This one takes the line away and restores the single cell.
    EXPECT_EQ(model_->OnClick(1, {395, 525}), DPCustomGrid::Idle);
    EXPECT_EQ(CellsOf(1), Cells{cell});
    EXPECT_EQ(UndoCount(1), 3);

    // Each step undoes on its own.
    model_->Undo();
    EXPECT_EQ(CellsOf(1), (Cells{{100, 20, 599, 1020}, {600, 20, 1099, 1020}}));
    model_->Undo();
    model_->Undo();
    EXPECT_EQ(CellsOf(1), Cells{cell});
    EXPECT_EQ(UndoCount(1), 0);
}

TEST_F(DPCustomGridTest, AClickFartherAwayAfterASplitSplitsAgain)
{
    model_->SetCells(1, {{0, 0, 999, 1000}});
    ASSERT_EQ(model_->OnClick(1, {300, 300}), DPCustomGrid::SplitMade);
    // 500 pixels below the first click, so it starts a new split instead of turning the line. It
    // is exactly 200 above the bottom edge at 1000 and is not moved.
    EXPECT_EQ(model_->OnClick(1, {300, 800}), DPCustomGrid::SplitMade);
    EXPECT_EQ(CellsOf(1), (Cells{{0, 0, 999, 300}, {0, 301, 999, 800}, {0, 801, 999, 1000}}));
}

// The line is pulled to 200 pixels from the nearer edge: a click at 150 moves to 200, one at 700
// moves to 800 - 200 = 600. A cell of 300 has no room for that and is halved at (100 + 400) / 2 =
// 250. The flag describes the resulting cells, so a split is made even when it reports one as too
// small.
TEST_F(DPCustomGridTest, SplitsKeep200PixelsFromTheCellsEdgesOrHalveASmallCell)
{
    struct Case {
        const char* name;
        RECT cell;
        LONG clickY;
        LONG splitY;
        std::int32_t tooSmall;
    } cases[] = {
        {"150 below the top of 800", {0, 0, 999, 800}, 150, 200, DPCustomGrid::NotTooSmall},
        // The lower half starts past the seam: 199 pixels.
        {"100 above the bottom of 800", {0, 0, 999, 800}, 700, 600, DPCustomGrid::TooLow},
        {"in the free middle", {0, 0, 999, 800}, 333, 333, DPCustomGrid::NotTooSmall},
        {"300 high: the middle", {0, 100, 999, 400}, 120, 250, DPCustomGrid::TooLow},
        {"150 wide", {0, 0, 150, 1000}, 500, 500, DPCustomGrid::TooNarrow},
    };
    for (const Case& c : cases) {
        model_ = MakeModel();
        model_->SetCells(1, {c.cell});
        // The click is near the left side, yet the split is across: a first click divides top from
        // bottom, whatever the cell's shape.
        ASSERT_EQ(model_->OnClick(1, {c.cell.left + 10, c.clickY}), DPCustomGrid::SplitMade) << c.name;
        EXPECT_EQ(CellsOf(1), (Cells{{c.cell.left, c.cell.top, c.cell.right, c.splitY},
                                     {c.cell.left, c.splitY + 1, c.cell.right, c.cell.bottom}}))
            << c.name;
        EXPECT_EQ(model_->GetTooSmall(), c.tooSmall) << c.name;
    }
}

TEST_F(DPCustomGridTest, TheNextClickClearsTheTooSmallFlag)
{
    model_->SetCells(1, {{0, 0, 999, 300}, {0, 301, 999, 1040}});
    // The cell is 300 high, so its halves fall below 200 and the flag is set.
    ASSERT_EQ(model_->OnClick(1, {500, 100}), DPCustomGrid::SplitMade);
    ASSERT_EQ(model_->GetTooSmall(), DPCustomGrid::TooLow);
    // The lower cell runs from 301 to 1040; split at 700, both parts stay above 200, so nothing
    // sets the flag again.
    model_->OnClick(1, {500, 700});
    EXPECT_EQ(model_->GetTooSmall(), DPCustomGrid::NotTooSmall);
}

// The second case sets its flag for screen 0 alone while the click is on screen 1, so the model
// must ask about screen 0 as well. Both fields are assigned each time, which clears the previous
// case's flag.
TEST_F(DPCustomGridTest, ClicksAreRefusedWhenTheFeatureFlagsLockEditing)
{
    struct Case {
        std::uint32_t flags;
        std::uint32_t flagsForScreen0;
    } cases[] = {{PartitionFeature::ScreenLocked, 0}, {0, PartitionFeature::EditingOff}};
    for (const Case& c : cases) {
        partition_.featureFlags = c.flags;
        partition_.flagsForScreen0 = c.flagsForScreen0;
        model_->SetCells(1, {kWork1});
        // -1 marks the refusal; the cells and the undo stack stay as they were.
        EXPECT_EQ(model_->OnClick(1, {500, 500}), -1);
        EXPECT_EQ(CellsOf(1), Cells{kWork1});
        EXPECT_EQ(UndoCount(1), 0);
    }
}

TEST_F(DPCustomGridTest, TheMiddleLineOfQuadrantsIsFoundAndDraggedOneQuadrantAtATime)
{
    model_->SetCells(1, kQuadrants);
    GridCursor cursor = GridCursor::Unchanged;
    // The left quadrant ends at 959 and the right one starts at 960, so the pointer is on the
    // seam.
    ASSERT_TRUE(model_->OnHover(1, {960, 200}, &cursor));
    EXPECT_EQ(model_->GetMode(), DPCustomGrid::VerticalLine);
    EXPECT_EQ(cursor, GridCursor::SizeWestEast);
    Cells bars;
    ASSERT_EQ(model_->GetHighlight(bars), 1);
    // The bar reaches 3 pixels to each side of x 959 and ends at 519, so it covers the upper seam
    // alone.
    EXPECT_EQ(bars, (Cells{{956, 0, 962, 519}}));

    EXPECT_TRUE(model_->OnDrag(1, {1100, 200}));
    // The upper cells now meet at 1100 and 1101 while the lower ones keep 959 and 960. The order
    // changes because cells sort by left, then right: the cell ending at 959 comes before the one
    // ending at 1100.
    EXPECT_EQ(CellsOf(1), (Cells{{0, 520, 959, 1040}, {0, 0, 1100, 519}, {960, 520, 1920, 1040}, {1101, 0, 1920, 519}}));
    // One snapshot for the whole drag.
    EXPECT_TRUE(model_->OnDrag(1, {1200, 210}));
    EXPECT_EQ(UndoCount(1), 1);
    model_->Undo();
    EXPECT_EQ(CellsOf(1), kQuadrants);
}

// The steps run on one model and depend on each other. Ten pixels off the held line is still near
// enough to keep it, so nothing changes and the cursor is left alone; the point inside a cell lets
// it go.
TEST_F(DPCustomGridTest, HoveringFindsLinesAndLeavesTheOneBeingWorkedOn)
{
    model_->SetCells(1, kQuadrants);
    struct Step {
        const char* name;
        POINT point;
        bool changed;
        std::int32_t mode;
        GridCursor cursor;
    } steps[] = {
        {"on the horizontal middle line", {300, 519}, true, DPCustomGrid::HorizontalLine, GridCursor::SizeNorthSouth},
        {"10 pixels off it", {400, 529}, false, DPCustomGrid::HorizontalLine, GridCursor::Unchanged},
        {"inside a cell", {300, 300}, true, DPCustomGrid::Idle, GridCursor::Cross},
        {"on the lower vertical line", {961, 800}, true, DPCustomGrid::VerticalLine, GridCursor::SizeWestEast},
    };
    for (const Step& s : steps) {
        GridCursor cursor = GridCursor::Unchanged;
        EXPECT_EQ(model_->OnHover(1, s.point, &cursor), s.changed) << s.name;
        EXPECT_EQ(model_->GetMode(), s.mode) << s.name;
        EXPECT_EQ(cursor, s.cursor) << s.name;
    }
    Cells bars;
    ASSERT_EQ(model_->GetHighlight(bars), 1);
    // Centred on 960 and starting at 520: the lower quadrants' seam.
    EXPECT_EQ(bars, (Cells{{957, 520, 963, 1040}}));
}

TEST_F(DPCustomGridTest, AClickedLineIsLockedAgainstHoverAndDrag)
{
    model_->SetCells(1, kColumns);
    Grab({959, 500}, DPCustomGrid::VerticalLine);
    // Clicking a held line locks it and returns its mode; no split is made.
    EXPECT_EQ(model_->OnClick(1, {959, 500}), DPCustomGrid::VerticalLine);
    EXPECT_TRUE(model_->IsLocked());

    EXPECT_FALSE(model_->OnDrag(1, {700, 500}));
    // This point is on the work area's left border, where a hover would otherwise pick a line.
    EXPECT_FALSE(model_->OnHover(1, {0, 300}));
    EXPECT_EQ(model_->GetMode(), DPCustomGrid::VerticalLine);
    EXPECT_EQ(CellsOf(1), kColumns);

    // A click away from any line lets it go.
    GridCursor cursor = GridCursor::Unchanged;
    // The result is Idle and not SplitMade, so the click that ends the lock does not report a
    // split.
    EXPECT_EQ(model_->OnClick(1, {300, 300}, &cursor), DPCustomGrid::Idle);
    EXPECT_EQ(cursor, GridCursor::Cross);
    EXPECT_FALSE(model_->IsLocked());
}

// The limit of 200 is inclusive. Dragged to 1719, the right column starts at 1720 and keeps 200
// pixels; at 1720 it would keep 199 and the move is refused. The border has no neighbour on its
// outer side, so it moves inwards alone and leaves a gap, but not past the work area.
TEST_F(DPCustomGridTest, DraggingKeepsNeighbours200PixelsWideAndCellsInsideTheWorkArea)
{
    struct Case {
        const char* name;
        POINT grab;
        LONG to;
        Cells cells;
    } cases[] = {
        {"left column to 200", {959, 500}, 200, {{0, 0, 200, 1040}, {201, 0, 1920, 1040}}},
        {"left column to 199: refused", {959, 500}, 199, kColumns},
        {"right column to 200 wide", {959, 500}, 1719, {{0, 0, 1719, 1040}, {1720, 0, 1920, 1040}}},
        {"right column to 199 wide: refused", {959, 500}, 1720, kColumns},
        {"the border inwards", {1, 500}, 50, {{50, 0, 959, 1040}, {960, 0, 1920, 1040}}},
        {"the border out of the work area", {1, 500}, -50, kColumns},
    };
    for (const Case& c : cases) {
        model_ = MakeModel();
        model_->SetCells(1, kColumns);
        Grab(c.grab, DPCustomGrid::VerticalLine);
        // The result is dropped because the table mixes moves and refusals; the cells show which
        // one happened.
        static_cast<void>(model_->OnDrag(1, {c.to, 500}));
        EXPECT_EQ(CellsOf(1), c.cells) << c.name;
    }
}

// A cell of 150 is already below the limit. Moving its edge to 140 would shrink it further and is
// refused, while 210 widens it past 200 and is accepted.
TEST_F(DPCustomGridTest, ABorderCellAlreadyTooNarrowOnlyGrows)
{
    const Cells cells{{0, 0, 150, 1040}, {151, 0, 1920, 1040}};
    model_->SetCells(1, cells);
    Grab({150, 500}, DPCustomGrid::VerticalLine);
    EXPECT_FALSE(model_->OnDrag(1, {140, 500}));
    EXPECT_EQ(CellsOf(1), cells);
    EXPECT_TRUE(model_->OnDrag(1, {210, 500}));
    EXPECT_EQ(CellsOf(1), (Cells{{0, 0, 210, 1040}, {211, 0, 1920, 1040}}));
}

// The boundary on one side is carried through the other side. In the first case the seam at 959
// and 960 runs on down through the wide lower cell, so two full columns remain instead of one
// merged cell.
TEST_F(DPCustomGridTest, RemovingALineMergesBothSidesAlongTheirBoundaries)
{
    struct Case {
        const char* name;
        Cells cells;
        POINT grab;
        std::int32_t mode;
        Cells merged;
    } cases[] = {
        {"two columns above one cell",
         {{0, 0, 959, 519}, {960, 0, 1920, 519}, {0, 520, 1920, 1040}},
         {500, 519},
         DPCustomGrid::HorizontalLine,
         kColumns},
        {"two rows beside one cell",
         {{0, 0, 959, 519}, {0, 520, 959, 1040}, {960, 0, 1920, 1040}},
         {959, 300},
         DPCustomGrid::VerticalLine,
         {{0, 0, 1920, 519}, {0, 520, 1920, 1040}}},
    };
    for (const Case& c : cases) {
        model_ = MakeModel();
        model_->SetCells(1, c.cells);
        Grab(c.grab, c.mode);
        // Works on the line that the hover picked. It can be undone only if the caller calls
        // PushUndo first, since the removal leaves no step.
        EXPECT_TRUE(model_->RemoveCurrentLine(1)) << c.name;
        EXPECT_EQ(CellsOf(1), c.merged) << c.name;
        EXPECT_EQ(model_->GetMode(), DPCustomGrid::Idle) << c.name;
        // A removal records no snapshot of its own.
        EXPECT_EQ(UndoCount(1), 0) << c.name;
    }
}

// A step of 11 moves each inner side by 11 and the neighbour with it: 640 goes to 629 and the left
// column ends at 628, 1279 goes to 1290 and the right column starts at 1291. A negative step moves
// them the other way. Sides on the work area's border stay.
TEST_F(DPCustomGridTest, APinchMovesTheCellsInnerSidesAndLeavesTheWorkAreasBorder)
{
    const Cells columns{{0, 0, 639, 1040}, {640, 0, 1279, 1040}, {1280, 0, 1920, 1040}};
    struct Case {
        const char* name;
        POINT at;
        LONG step;
        Cells cells;
    } cases[] = {
        {"middle column grows", {900, 100}, 11, {{0, 0, 628, 1040}, {629, 0, 1290, 1040}, {1291, 0, 1920, 1040}}},
        {"middle column shrinks", {900, 100}, -11, {{0, 0, 650, 1040}, {651, 0, 1268, 1040}, {1269, 0, 1920, 1040}}},
        {"left column grows right only", {300, 100}, 11, {{0, 0, 650, 1040}, {651, 0, 1279, 1040}, {1280, 0, 1920, 1040}}},
    };
    for (const Case& c : cases) {
        model_ = MakeModel();
        model_->SetCells(1, columns);
        // OnZoom writes the point back, so it gets a copy of the case's value.
        POINT gesture = c.at;
        EXPECT_TRUE(model_->OnZoom(1, gesture, c.step, 0)) << c.name;
        EXPECT_EQ(CellsOf(1), c.cells) << c.name;
        EXPECT_EQ(model_->GetMode(), DPCustomGrid::Idle) << c.name;
        EXPECT_EQ(UndoCount(1), 0) << c.name;
        // The gesture stays on the pinched cell's centre.
        EXPECT_EQ(gesture.y, 520) << c.name;
    }
    // No cell of screen 1 lies at x 5000, so there is nothing to pinch; below, a step of zero in
    // both directions is refused as well.
    POINT outside{5000, 100};
    EXPECT_FALSE(model_->OnZoom(1, outside, 11, 11));
    POINT still{900, 100};
    EXPECT_FALSE(model_->OnZoom(1, still, 0, 0));
}

TEST_F(DPCustomGridTest, APinchUpAndDownMovesTheInnerTopAndBottom)
{
    const Cells rows{{0, 0, 1920, 339}, {0, 340, 1920, 679}, {0, 680, 1920, 1040}};
    model_->SetCells(1, rows);
    POINT gesture{500, 500};
    EXPECT_TRUE(model_->OnZoom(1, gesture, 0, 11));
    // The centre of the middle row: (0 + 1920) / 2 = 960 and (340 + 679) / 2 = 509, rounded down.
    EXPECT_EQ(gesture, (POINT{960, 509}));
    // The width spans the whole work area and stays. The top goes from 340 to 329 and the bottom
    // from 679 to 690, with the neighbours one pixel beyond.
    EXPECT_EQ(CellsOf(1), (Cells{{0, 0, 1920, 328}, {0, 329, 1920, 690}, {0, 691, 1920, 1040}}));
}

TEST_F(DPCustomGridTest, UndoAfterADragRestoresTheStateBeforeTheWholeDrag)
{
    model_->SetCells(1, {{0, 0, 1920, 1040}});
    ASSERT_EQ(model_->OnClick(1, {500, 500}), DPCustomGrid::SplitMade);
    const Cells split = CellsOf(1);
    // A hover picks the split line without locking it; a click on it would make the drags fail.
    Grab({800, 500}, DPCustomGrid::HorizontalLine);
    for (LONG y : {520, 560, 600, 640}) {
        EXPECT_TRUE(model_->OnDrag(1, {800, y}));
    }
    EXPECT_EQ(CellsOf(1), (Cells{{0, 0, 1920, 640}, {0, 641, 1920, 1040}}));
    // One step for the split and one for the four drags together.
    EXPECT_EQ(UndoCount(1), 2);
    model_->Undo();
    EXPECT_EQ(CellsOf(1), split);
    model_->Undo();
    EXPECT_EQ(CellsOf(1), (Cells{{0, 0, 1920, 1040}}));
    // An empty stack changes nothing.
    model_->Undo();
    EXPECT_EQ(UndoCount(1), 0);
}

TEST_F(DPCustomGridTest, EraseAllLeavesTheWorkAreaAndRevertAllTheCommittedCells)
{
    model_->SetCells(2, {{1920, 0, 2880, 1080}, {2881, 0, 3840, 1080}});
    // Erasing records a step, unlike SetCells, so it can be undone.
    model_->EraseAll(2);
    EXPECT_EQ(CellsOf(2), Cells{kWork2});
    EXPECT_EQ(UndoCount(2), 1);

    model_->SetCells(1, kColumns);
    model_->SetMode(DPCustomGrid::VerticalLine);
    // Applies to all screens and also drops the mode. Nothing was committed yet, so the cells go
    // back to the loaded ones.
    model_->RevertAll();
    EXPECT_EQ(model_->GetMode(), DPCustomGrid::Idle);
    EXPECT_EQ(CellsOf(1), Cells{kWork1});
    EXPECT_EQ(CellsOf(2), Cells{kWork2});

    model_->SetCells(1, kColumns);
    // From here on a revert leads to these cells and no longer to the loaded grid.
    model_->Commit(1);
    model_->SetCells(1, kQuadrants);
    model_->RevertAll();
    EXPECT_EQ(CellsOf(1), kColumns);
}

// 8 is the highest screen number the model takes. Calls for 9 fail or do nothing, and none may
// create an entry, or the screen would later show up in the undo counts.
TEST_F(DPCustomGridTest, ScreensAbove8AreRefused)
{
    RECT cell;
    RECT line;
    RECT extended{100, 0, 100, 50};
    EXPECT_FALSE(model_->AddCell(9, kWork1));
    model_->SetCells(9, {kWork1});
    EXPECT_FALSE(model_->FindCell(9, {10, 10}, cell));
    EXPECT_FALSE(model_->RemoveCell(9, kWork1));
    EXPECT_FALSE(model_->FindEdge(9, {0, 10}, line));
    // Unlike the other calls this one returns true for screen 9, but the line is left as it was.
    // Its left and right are both 100, which makes it a vertical line.
    EXPECT_TRUE(model_->ExtendEdge(9, extended, {100, 10}));
    EXPECT_EQ(extended, (RECT{100, 0, 100, 50}));
    EXPECT_FALSE(model_->SplitCell(9, {10, 10}));
    model_->PushUndo(9);
    model_->EraseAll(9);
    // Uses contains because [] would give 0 for a missing entry and hide the difference.
    EXPECT_FALSE(model_->GetUndoCounts().contains(9));
    // A rectangle that is no line is refused for any screen.
    RECT box{0, 0, 10, 10};
    EXPECT_FALSE(model_->ExtendEdge(1, box, {5, 5}));
}

TEST_F(DPCustomGridTest, UnknownModesAreNotTaken)
{
    // Starts from a line mode and not Idle, so a fall back to Idle on an unknown value would be
    // noticed.
    model_->SetMode(DPCustomGrid::HorizontalLine);
    for (std::int32_t mode : {-1, 5, 0x7FFF}) {
        model_->SetMode(mode);
        EXPECT_EQ(model_->GetMode(), DPCustomGrid::HorizontalLine) << mode;
    }
}

TEST_F(DPCustomGridTest, WiderEdgeTolerancesPickALineFromFartherAway)
{
    model_->SetCells(1, kColumns);
    // 30 pixels from the nearest edge at 960: too far by default, within reach once the tolerance
    // is 50.
    EXPECT_FALSE(model_->OnHover(1, {990, 500}));
    model_->SetEdgeTolerance(50, 50);
    EXPECT_TRUE(model_->OnHover(1, {990, 500}));
    EXPECT_EQ(model_->GetMode(), DPCustomGrid::VerticalLine);
    EXPECT_EQ(model_->GetEdgeTolerance(), (POINT{50, 50}));
}

// A width of kMax - kMin does not fit in a LONG, and neither does a step past either end, so
// distances, middles and clamps have to be computed wider or limited. Screen 4 is not on the
// machine, so its cells have no work area around them.
TEST_F(DPCustomGridTest, CellsAtTheEndsOfTheIntegerRangeEditWithoutOverflow)
{
    constexpr LONG kMax = 2147483647;
    // Written as a subtraction because 2147483648 by itself does not fit in a LONG.
    constexpr LONG kMin = -2147483647 - 1;
    model_->SetCells(4, {{kMin, kMin, kMax, kMax}});
    EXPECT_EQ(model_->OnClick(4, {kMax, kMax}), DPCustomGrid::SplitMade);
    // The same spot again, so the line turns and the middle is computed across the full range of
    // x.
    EXPECT_EQ(model_->OnClick(4, {kMax, kMax}), DPCustomGrid::SplitTurned);
    model_->OnHover(4, {kMax, 0});
    // Whether the move is accepted is left open here and in the pinch; what counts is that the
    // calls return and cells remain.
    static_cast<void>(model_->OnDrag(4, {kMin, 0}));
    POINT gesture{kMax, kMax};
    static_cast<void>(model_->OnZoom(4, gesture, 11, 11));
    Cells bars;
    static_cast<void>(model_->GetHighlight(bars));
    EXPECT_FALSE(CellsOf(4).empty());
}

// The editor's window thread and the message thread use the model at once.
TEST_F(DPCustomGridTest, TheEditorAndTheMessageThreadCanUseTheModelTogether)
{
    // Atomic because one thread writes it while the other polls it.
    std::atomic<bool> editorDone{false};
    // The message thread replaces the cells for as long as the editor edits.
    std::thread messageThread([this, &editorDone] {
        for (int i = 0; !editorDone; ++i) {
            // Switches between two and four cells, so the cells and lines the editor thread works
            // on keep being replaced between its calls.
            model_->SetCells(1, i % 2 == 0 ? kColumns : kQuadrants);
            model_->RevertAll();
        }
    });
    for (int step = 0; step < 1000; ++step) {
        // Runs through 300 to 900 in steps of 100, which varies where the clicks and drags land.
        const LONG x = 300 + (step % 7) * 100;
        // Both grids have a seam at 959, so this can pick a line whichever of them is in place.
        // The results are ignored because the other thread may change the cells between two calls.
        model_->OnHover(1, {959, x});
        model_->OnClick(1, {x, 300});
        static_cast<void>(model_->OnDrag(1, {x, 400}));
        Cells cells;
        // EXPECT and not ASSERT: returning early would destroy a thread that is still joinable,
        // which ends the process.
        EXPECT_TRUE(model_->GetCells(1, cells));
        model_->Undo();
    }
    // Must be set before the join, or the other thread would loop forever.
    editorDone = true;
    messageThread.join();
}

// The process's model, made from the product's plug-ins.
class DisplaysPlugin : public PlugInBase, public Testing::ScreenDisplays {
public:
    explicit DisplaysPlugin(IProduct* owner) : PlugInBase(owner, PluginIds::Displays) {}
};

TEST_F(DPCustomGridTest, TheProcessHasOneModelMadeFromTheProductsPlugins)
{
    product_.Register(PluginIds::Displays,
                      Testing::MakePluginFactory([](IProduct* owner) { return new DisplaysPlugin(owner); }));
    product_.Register(PluginIds::Partition, Testing::MakePluginFactory([](IProduct* owner) {
                          auto* partition = new Testing::GridPartition(owner);
                          // Set inside the factory because the product creates its own partition
                          // plug-in; the fixture's partition_ is not used here. The halves
                          // expected below prove that the model loaded from this one.
                          partition->templates[{2, 0}] = {{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}};
                          return partition;
                      }));
    const auto model = DPCustomGrid::Get(&product_);
    ASSERT_NE(model, nullptr);
    // A second call returns the same model and does not build another.
    EXPECT_EQ(DPCustomGrid::Get(&product_), model);
    Cells cells;
    ASSERT_TRUE(model->GetCells(2, cells));
    // Half of screen 2's width is 960, so the left cell ends at 1920 + 960 = 2880.
    EXPECT_EQ(cells, (Cells{{1920, 0, 2880, 1080}, {2881, 0, 3840, 1080}}));

    DPCustomGrid::Release();
    // After a release the next Get builds a new model, which needs a release of its own.
    EXPECT_NE(DPCustomGrid::Get(&product_), model);
    // Comes before DeletePlugins, because the model works on the plug-ins it was made from.
    DPCustomGrid::Release();
    product_.DeletePlugins();
}

} // namespace
} // namespace Lumira
