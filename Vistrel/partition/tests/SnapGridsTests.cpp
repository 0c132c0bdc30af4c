// Grids made by snapping: a drop on part of a cell switches to a finer
// built-in layout or splits the cell inside a new custom grid, a window placed
// anywhere gets a cell of its own with the others cut around it, and the
// editor's saves reach the manager through the partition message thread.
#include "Vistrel/partition/PartitionMgr.h"

#include "Vistrel/partition/CurrentInstance.h"
#include "Vistrel/partition/data/ApplySavedCustomGrids.h"
#include "Vistrel/partition/data/CustomGridSaveRequest.h"
#include "Vistrel/partition/DesktopPartitonPlugin.h"
#include "Vistrel/partition/DPCustomGrid.h"
#include "Vistrel/partition/IPartitionManager.h"
#include "Vistrel/partition/layout/FractionRect.h"
#include "Vistrel/partition/layout/LayoutTypes.h"
#include "Vistrel/partition/layout/MonitorWorkArea.h"
#include "Vistrel/partition/tests/CustomGridFixture.h"
#include "Vistrel/partition/tests/PartitionMgrFixture.h"
#include "Vistrel/partition/WindowChecks.h"
#include "Vistrel/partition/WindowsMgr.h"

#include "Vistrel/plugins/testing/ZentuServiceDouble.h"

#include "Vistrel/core/events/DataEventArgs.h"
#include "Vistrel/core/events/EventType.h"
#include "Vistrel/core/events/IDataEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Lumira {

void PrintTo(const RECT& r, std::ostream* os);

namespace {

using Cells = std::vector<RECT>;
using PartitionTests::RectsOf;

// Screen 1's work area. Its 1040 pixel height explains the 520 and 521 in the expected cells
// below.
constexpr RECT Work1{0, 0, 1920, 1040};

// A grid can be read back from three places, and the helpers cover them: GridOf gives the
// manager's cells in pixels, WorkingCells the editing model's, and TemplateOf the fractions stored
// with the plug-in. A change to a custom grid has to leave the three in agreement.
class SnapGridsTest : public PartitionTests::PartitionMgrTest {
protected:
    // Records the type with the plug-in and then has the manager build the cells, so both start
    // out alike. A failed ASSERT leaves this helper but not the calling test.
    void UseLayout(std::uint32_t screen, std::int32_t type)
    {
        (void)plugin_->StoreLayoutType(screen, type);
        ASSERT_TRUE(manager_->ApplyLayout(screen, type, 0)) << type;
    }

    // The screen's cells apart from the whole-area cell 0, in key order.
    Cells GridOf(std::uint32_t screen)
    {
        Cells cells;
        for (const PartitionCell& cell : manager_->CellsOf(screen)) {
            if (PackedCellNumber(cell.key) != 0) {
                cells.push_back(cell.rect);
            }
        }
        return cells;
    }

    // GoogleTest's ASSERT macros need a void function, so this one uses EXPECT and tests the
    // pointer itself; without a model it returns no cells.
    Cells WorkingCells(std::uint32_t screen)
    {
        const std::shared_ptr<DPCustomGrid> model = manager_->CustomGridModel();
        Cells cells;
        EXPECT_NE(model, nullptr);
        if (model) {
            EXPECT_TRUE(model->GetCells(screen, cells));
        }
        return cells;
    }

    DPRects TemplateOf(std::uint32_t screen, std::int32_t type)
    {
        DPRects rects;
        EXPECT_TRUE(plugin_->GetTemplateRects(screen, rects, LayoutTypes::TemplateIndexOf(type)));
        return rects;
    }

    // Turns expected pixel cells into the stored form with the product's own conversion, so that
    // rounding cannot make the comparison fail.
    DPRects FractionsOf(std::uint32_t screen, const Cells& cells)
    {
        DPRects fractions;
        EXPECT_TRUE(RectsToFractions(displays_, screen, cells, fractions));
        return fractions;
    }
};

TEST_F(SnapGridsTest, ADropOnPartOfABuiltInCellSwitchesToTheLayoutInWhichThePartIsACell)
{
    // A row {0, 0, 5, 6, 1} reads: on layout 0, a drop on part 5 of cell 0 switches the screen to
    // layout 6, where that part is cell 1.
    struct Case {
        std::int32_t from;
        std::uint32_t cell;
        // Parts 1 and 2 are the top and bottom halves, 3 and 4 the left and right halves, 5 to 8
        // the quarters top-left, top-right, bottom-left and bottom-right.
        std::uint32_t part;
        std::int32_t to; // -1: nothing changes
        std::uint32_t newCell;
    } cases[] = {
        {0, 0, 1, 2, 1}, {0, 0, 2, 2, 2}, {0, 0, 3, 1, 1}, {0, 0, 4, 1, 2},
        {0, 0, 5, 6, 1}, {0, 0, 6, 5, 2}, {0, 0, 7, 6, 2}, {0, 0, 8, 5, 3},
        {1, 1, 1, 6, 1}, {1, 1, 2, 6, 2}, {1, 2, 1, 5, 2}, {1, 2, 2, 5, 3},
        {2, 1, 3, 8, 1}, {2, 1, 4, 8, 2}, {2, 2, 3, 7, 2}, {2, 2, 4, 7, 3},
        // Quadrant layout 4 numbers down its columns.
        {5, 1, 1, 4, 1}, {5, 1, 2, 4, 2}, {6, 3, 1, 4, 3}, {6, 3, 2, 4, 4},
        {7, 1, 3, 4, 1}, {7, 1, 4, 4, 3}, {8, 3, 3, 4, 2}, {8, 3, 4, 4, 4},
        {0, 0, 9, -1, 0}, {1, 1, 3, -1, 0}, {4, 2, 1, -1, 0}, {5, 2, 1, -1, 0},
        {3, 1, 1, -1, 0}, {LayoutTypes::Template1, 1, 1, -1, 0},
    };
    for (const Case& c : cases) {
        UseLayout(1, c.from);
        // Fetched before the promotion, which replaces the screen's cells; SplitRect then narrows
        // the copy in place to the part dropped on.
        const std::optional<PartitionCell> before = manager_->FindCell(CellKey(1, c.cell));
        ASSERT_TRUE(before) << c.from << "/" << c.cell;
        RECT part = before->rect;
        (void)WindowChecks::SplitRect(static_cast<int>(c.part), part);

        const std::int32_t id = manager_->PromoteDropToLayout(1, c.cell, c.part);

        const std::string name = std::to_string(c.from) + "/" + std::to_string(c.cell) + "/" + std::to_string(c.part);
        // A part that is no cell of a built-in layout, such as the left half of a column, gives -1
        // and must leave the stored type alone.
        if (c.to == -1) {
            EXPECT_EQ(id, -1) << name;
            EXPECT_EQ(plugin_->GetLayoutType(1), c.from) << name;
            continue;
        }
        EXPECT_EQ(id, static_cast<std::int32_t>(CellKey(1, c.newCell))) << name;
        EXPECT_EQ(plugin_->GetLayoutType(1), c.to) << name;
        // The cell the window is recorded in is where it was dropped.
        const std::optional<PartitionCell> after = manager_->FindCell(static_cast<std::uint32_t>(id));
        ASSERT_TRUE(after) << name;
        // The centre is compared rather than the whole rectangle, because halves from SplitRect
        // share an edge while neighbouring layout cells are a pixel apart, so their borders can
        // differ slightly.
        const POINT centre{(part.left + part.right) / 2, (part.top + part.bottom) / 2};
        EXPECT_TRUE(centre.x >= after->rect.left && centre.x <= after->rect.right && centre.y >= after->rect.top &&
                    centre.y <= after->rect.bottom)
            << name;
    }
}

TEST_F(SnapGridsTest, TheTopHalfOfAQuadrantSplitsItInAGridOfFiveCellsOnTheCurrentTemplate)
{
    // Makes Template2 the current template, which the split is expected to write to; the assertion
    // below guards that premise. The queue is emptied so that no message from showing the grids
    // stays behind.
    plugin_->ShowGrids(1, 2);
    PartitionMessageQueue::TakeAll();
    ASSERT_EQ(plugin_->GetCurrentTemplateType(), LayoutTypes::Template2);
    UseLayout(1, 4);

    // Cell 2 of the quadrants is {0, 521, 960, 1040}. Its middle is (521 + 1040) / 2 = 780,
    // rounded down, and the two halves share that edge.
    const std::uint32_t id = manager_->SplitZoneToCustomGrid(1, 2, 1);

    // Cell 2's halves first, then the other quadrants.
    const Cells grid{{0, 521, 960, 780}, {0, 780, 960, 1040}, {0, 0, 960, 520}, {961, 0, 1920, 520},
                     {961, 521, 1920, 1040}};
    EXPECT_EQ(plugin_->GetLayoutType(1), LayoutTypes::Template2);
    EXPECT_EQ(GridOf(1), grid);
    // The new grid must also be stored in the template as fractions, not just applied on the
    // screen.
    EXPECT_EQ(TemplateOf(1, LayoutTypes::Template2), FractionsOf(1, grid));
    // The manager numbers the cells in the order the split made them, but the model keeps its own
    // in CellOrder, so the expected list is sorted before it is compared with the model.
    Cells sorted = grid;
    std::sort(sorted.begin(), sorted.end(), DPCustomGrid::CellOrder{});
    EXPECT_EQ(WorkingCells(1), sorted);
    // The window's cell is the top half's in the new grid.
    EXPECT_EQ(id, CellKey(1, 1));
    // The other screen is left alone.
    EXPECT_TRUE(manager_->CellsOf(2).empty());
}

TEST_F(SnapGridsTest, SplittingACellOfACustomGridKeepsTheModelsOtherCells)
{
    UseLayout(1, 1);
    // Cell 2 is the right column, 961 to 1920, and part 3 its left half, ending at (961 + 1920) /
    // 2 = 1440. The pieces come first in the new grid, so the untouched left column is renumbered
    // from 1 to 3.
    ASSERT_EQ(manager_->SplitZoneToCustomGrid(1, 2, 3), CellKey(1, 1));
    ASSERT_EQ(GridOf(1), (Cells{{961, 0, 1440, 1040}, {1440, 0, 1920, 1040}, {0, 0, 960, 1040}}));

    // Now on the template: its bottom-right quarter of the left column.
    const std::uint32_t id = manager_->SplitZoneToCustomGrid(1, 3, 8);
    // A quarter cuts the cell into four pieces, a half into two. The four come first, in the order
    // of parts 5 to 8, so part 8 ends up as cell 4; the columns from the first split follow
    // unchanged.
    const Cells grid{{0, 0, 480, 520},    {480, 0, 960, 520},    {0, 520, 480, 1040}, {480, 520, 960, 1040},
                     {961, 0, 1440, 1040}, {1440, 0, 1920, 1040}};
    EXPECT_EQ(GridOf(1), grid);
    EXPECT_EQ(id, CellKey(1, 4));
}

TEST_F(SnapGridsTest, AWindowPlacedOnAOneCellScreenMakesAGridOfItsCellAlone)
{
    // Layout 0 has just the whole-area cell 0, so there is no other cell to cut around the window,
    // and the rest of the screen stays outside the grid.
    UseLayout(1, 0);
    const std::uint32_t id = manager_->PlaceWindowInCustomGrid(1, 0.0f, 0.0f, 0.5f, 1.0f);
    EXPECT_EQ(id, CellKey(1, 1));
    EXPECT_EQ(plugin_->GetLayoutType(1), LayoutTypes::Template1);
    EXPECT_EQ(GridOf(1), (Cells{{0, 0, 960, 1040}}));
    EXPECT_EQ(WorkingCells(1), (Cells{{0, 0, 960, 1040}}));
    EXPECT_EQ(TemplateOf(1, LayoutTypes::Template1), FractionsOf(1, {{0, 0, 960, 1040}}));
}

TEST_F(SnapGridsTest, APlacedWindowsCellIsCutOutOfTheLayoutThenOutOfTheModelsGrid)
{
    UseLayout(1, 1);
    // The arguments are left, top, width and height as fractions of the work area: 0.25 and 0.5 of
    // 1920 give 480 to 1440. The placed window takes cell number 1 and the remains of the old
    // columns follow, each ending or starting one pixel off it.
    EXPECT_EQ(manager_->PlaceWindowInCustomGrid(1, 0.25f, 0.0f, 0.5f, 1.0f), CellKey(1, 1));
    EXPECT_EQ(GridOf(1), (Cells{{480, 0, 1440, 1040}, {0, 0, 479, 1040}, {1441, 0, 1920, 1040}}));

    // On the custom grid the model's cells are cut: the left column loses its top.
    EXPECT_EQ(manager_->PlaceWindowInCustomGrid(1, 0.0f, 0.0f, 0.25f, 0.5f), CellKey(1, 1));
    EXPECT_EQ(GridOf(1),
              (Cells{{0, 0, 480, 520}, {0, 521, 479, 1040}, {480, 0, 1440, 1040}, {1441, 0, 1920, 1040}}));
}

TEST_F(SnapGridsTest, APlacementOnAScreenWithoutAnAreaChangesNothing)
{
    UseLayout(1, 1);
    // Screen 3 has no work area here, so the call returns 0 in place of a cell key, and the layout
    // and cells of screen 1 must come through untouched.
    EXPECT_EQ(manager_->PlaceWindowInCustomGrid(3, 0.0f, 0.0f, 0.5f, 1.0f), 0u);
    EXPECT_EQ(plugin_->GetLayoutType(1), 1);
    EXPECT_EQ(GridOf(1), (Cells{{0, 0, 960, 1040}, {961, 0, 1920, 1040}}));
}

TEST_F(SnapGridsTest, ATemplatesCellsBecomeTheModelsWorkingCellsWhenItIsApplied)
{
    // These fractions are edges (left, top, right, bottom), not a width and height as in
    // PlaceWindowInCustomGrid. The shared edge 0.25 lies at 1920 + 480 = 2400, and the second cell
    // starts one pixel later.
    ASSERT_TRUE(plugin_->SetTemplateRects(2, {{0, 0, 0.25f, 1}, {0.25f, 0, 1, 1}}, 1));
    UseLayout(2, LayoutTypes::Template1);
    EXPECT_EQ(WorkingCells(2), (Cells{{1920, 0, 2400, 1080}, {2401, 0, 3840, 1080}}));
    EXPECT_EQ(GridOf(2), WorkingCells(2));
}

TEST(SubtractRectTest, WhatIsKeptOfACellBesideAWindow)
{
    constexpr RECT cell{0, 0, 1000, 1000};
    // Window edges near the cell's edges are snapped to them first, so a gap of 6 or 8 pixels
    // leaves no sliver. What remains stops one pixel short of the window: a window from 400 to 600
    // leaves pieces ending at 399 and starting at 601. At a corner the side piece keeps the full
    // height, while the piece above or below is limited to the window's width, so the two do not
    // overlap. The order of the pieces is checked as well.
    const struct {
        const char* name;
        RECT window;
        Cells kept;
    } cases[] = {
        {"within 5 px of covering it: removed", {4, -5, 995, 1005}, {}},
        {"6 px short of its top, snapped: covered", {0, 6, 1000, 1000}, {}},
        {"overlapping 2 px: unchanged", {998, 0, 1100, 1000}, {cell}},
        {"apart: unchanged", {2000, 0, 2500, 1000}, {cell}},
        {"across it: left and right", {400, -10, 600, 1010}, {{0, 0, 399, 1000}, {601, 0, 1000, 1000}}},
        {"along it: above and below", {-10, 400, 1010, 600}, {{0, 0, 1000, 399}, {0, 601, 1000, 1000}}},
        {"inside it: left and right only", {400, 400, 600, 600}, {{0, 0, 399, 1000}, {601, 0, 1000, 1000}}},
        {"top-left corner", {-50, -50, 400, 300}, {{0, 301, 400, 1000}, {401, 0, 1000, 1000}}},
        {"bottom-left corner", {-50, 700, 400, 1050}, {{0, 0, 400, 699}, {401, 0, 1000, 1000}}},
        {"top-right corner: below it and left of it", {600, -50, 1100, 400},
         {{600, 401, 1000, 1000}, {0, 0, 599, 1000}}},
        {"bottom-right corner", {600, 700, 1100, 1050}, {{600, 0, 1000, 699}, {0, 0, 599, 1000}}},
        {"its left side", {-10, -10, 300, 1010}, {{301, 0, 1000, 1000}}},
        {"its right side, 8 px off its edges", {700, 8, 1008, 992}, {{0, 0, 699, 1000}}},
        {"its top side", {-10, -10, 1010, 300}, {{0, 301, 1000, 1000}}},
        {"its bottom side", {-10, 700, 1010, 1010}, {{0, 0, 1000, 699}}},
    };
    for (const auto& c : cases) {
        // The list starts with an unrelated entry to show that SubtractRect appends its pieces and
        // leaves what is already there.
        Cells out{{1, 2, 3, 4}};
        PartitionMgr::SubtractRect(c.window, cell, out);
        Cells expected{{1, 2, 3, 4}};
        expected.insert(expected.end(), c.kept.begin(), c.kept.end());
        EXPECT_EQ(out, expected) << c.name;
    }
}

// The whole road: the partition plug-in's message thread, its window
// tracker and partition manager, on a product with the displays and
// display-service plug-ins; the tests post as the editor and the panel do.
class RoadEvents : public IDataEvent {
public:
    // The test thread polls the results while events may still come in from the plug-in's thread,
    // so the handler and both getters take the mutex, and Snapped returns a copy.
    void OnDataEvent(std::uint32_t, const DataEventArgs* args) override
    {
        std::lock_guard lock(mutex_);
        if (args->name == CustomGridsSavedEvent) {
            ++saved_;
        } else if (const auto* snap = dynamic_cast<const DPSnapEventArgs*>(args)) {
            snapped_.push_back(snap->window);
        }
    }
    int Saved()
    {
        std::lock_guard lock(mutex_);
        return saved_;
    }
    std::vector<HWND> Snapped()
    {
        std::lock_guard lock(mutex_);
        return snapped_;
    }

private:
    std::mutex mutex_;
    int saved_ = 0;
    std::vector<HWND> snapped_;
};

// Sets up the three plug-ins on a product it does not own and takes them down again. The product
// has to outlive it, since the destructor still uses it.
class PartitionRoad {
public:
    explicit PartitionRoad(Testing::PluginTestProduct& product) : product_(product)
    {
        DPSync::SetOwnerThreadsForTest(false);
        product_.Register(PluginIds::Displays, Testing::MakePluginFactory([](IProduct* owner) {
                              return new Testing::MachineDisplaysPlugin(owner);
                          }));
        product_.Register(PluginIds::DisplayService, Testing::MakePluginFactory([](IProduct* owner) {
                              return new Testing::ZentuServiceDouble(owner);
                          }));
        product_.Register(PluginIds::Partition, Testing::MakePluginFactory([](IProduct* owner) {
                              return new DPPlugin_Vistrel(owner);
                          }));
        // Registered before Start creates the partition plug-in, so no event can be missed.
        product_.AddListener(EventType::Data, PluginIds::Partition, &events);
    }
    // The order matters: the listener goes first because it points to a member of this object,
    // then the plug-ins, and after them the message queue and DPSync, which the plug-ins use while
    // they run.
    ~PartitionRoad()
    {
        product_.RemoveListener(EventType::Data, PluginIds::Partition, &events);
        product_.DeletePlugins();
        PartitionMessageQueue::Reset();
        DPSync::Destroy();
        DPSync::SetOwner(false);
    }
    // The product holds the address of events, which a copy would not share.
    PartitionRoad(const PartitionRoad&) = delete;
    PartitionRoad& operator=(const PartitionRoad&) = delete;

    // The plug-in, once its message thread has built the manager.
    DPPlugin_Vistrel* Start()
    {
        EXPECT_NE(product_.GetPlugin(PluginIds::DisplayService), nullptr);
        auto* plugin = dynamic_cast<DPPlugin_Vistrel*>(product_.GetPlugin(PluginIds::Partition));
        EXPECT_NE(plugin, nullptr);
        // The manager is built on the message thread, so it need not exist yet when GetPlugin
        // returns. Messages and checks that rely on it have to wait for this.
        EXPECT_TRUE(Eventually([] { return CurrentPartitionManager() != nullptr; }));
        return plugin;
    }

    // Casts to the concrete class, whose cells the tests read; the result is null when there is no
    // current manager.
    static std::shared_ptr<PartitionMgr> Manager()
    {
        return std::dynamic_pointer_cast<PartitionMgr>(CurrentPartitionManager());
    }

    // Waits, on real time as a bound against a hang, until `done`.
    static bool Eventually(const std::function<bool()>& done)
    {
        // The condition runs on the calling thread, so what it reads must be synchronised. It is
        // evaluated once more after the loop, so a result that arrives right at the 10 second
        // limit still counts.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::yield();
        }
        return done();
    }

    RoadEvents events;

private:
    Testing::PluginTestProduct& product_;
};

// The base class supplies product_, which is built before road_ and destroyed after it.
class SavedGridsRoadTest : public Testing::CustomGridTest {
protected:
    PartitionRoad road_{product_};
};

class SnapRoadTest : public PartitionTests::PartitionDesktopTest {
protected:
    // Must stay declared ahead of road_: members are destroyed in reverse order, and road_ still
    // needs the product in its destructor.
    Testing::PluginTestProduct product_;
    PartitionRoad road_{product_};
};

TEST_F(SnapRoadTest, APanelDropOverCellsPlacesTheWindowInANewCellOfItsOwn)
{
    DPPlugin_Vistrel* plugin = road_.Start();
    ASSERT_NE(plugin, nullptr);
    plugin->SetLayoutType(1, 0);

    // The message carries a raw pointer to the rectangle; ReleaseToMessage gives up the
    // unique_ptr's ownership, so it passes along with the message.
    PartitionMessageQueue::Post({DP_MSG_SNAP_TO_NEW_CELL, Bits(notepad_),
                                 ReleaseToMessage(std::make_unique<FractionRect>(FractionRect{1, 0, 0, 0.5f, 1})), 0});
    // A snap after it shows when it has been carried out.
    PartitionMessageQueue::Post({DP_MSG_SNAP_WINDOW, Bits(dialog_), PackCell(0, 2, 0), 0});
    // The second snap goes to screen 2, so waiting for it does not disturb the cells of screen 1
    // checked below.
    ASSERT_TRUE(PartitionRoad::Eventually([this] { return !road_.events.Snapped().empty(); }));

    EXPECT_EQ(plugin->GetLayoutType(1), plugin->GetCurrentTemplateType());
    const std::shared_ptr<PartitionMgr> manager = PartitionRoad::Manager();
    ASSERT_NE(manager, nullptr);
    // CellsOf includes cell 0, the whole work area, ahead of the one new cell.
    EXPECT_EQ(RectsOf(manager->CellsOf(1)), (Cells{Work1, {0, 0, 960, 1040}}));
    auto tracker = std::dynamic_pointer_cast<WindowsMgr>(CurrentWindowTracker());
    ASSERT_NE(tracker, nullptr);
    const std::vector<SnappedWindow> records = tracker->Snapped();
    const auto notepad = std::find_if(records.begin(), records.end(),
                                      [this](const SnappedWindow& r) { return r.window == notepad_; });
    ASSERT_NE(notepad, records.end());
    EXPECT_EQ(notepad->cell, PackCell(0, 1, 1));
    RECT placed{};
    ASSERT_TRUE(Platform::GetWindowRect(notepad_, &placed));
    // The left half with the invisible frame, a pixel more at the inner edge.
    EXPECT_EQ(placed, (RECT{-7, 0, 968, 1047}));

    // Stopping drops the editing model with the plug-ins it points to.
    ASSERT_NE(CurrentInstance<DPCustomGrid>::Get(), nullptr);
    plugin->Stop();
    EXPECT_EQ(CurrentInstance<DPCustomGrid>::Get(), nullptr);
}

TEST_F(SavedGridsRoadTest, ThreeScreensSavedAfterTheGridsHideAreEachOnTheTemplateWithOneEvent)
{
    DPPlugin_Vistrel* plugin = road_.Start();
    ASSERT_NE(plugin, nullptr);
    // Noted before the save, because the save is expected to put the three screens on this
    // template.
    const std::int32_t current = plugin->GetCurrentTemplateType();
    const std::shared_ptr<DPCustomGrid> model = DPCustomGrid::Get(&product_);
    // Screen 1's first cell starts 3 pixels from the work area's edge, to show that saving pulls
    // it to 0.
    const std::map<std::uint32_t, Cells> drawn{
        {1, {{3, 0, 960, 1040}, {961, 0, 1920, 1040}}},
        {2, {{1920, 0, 3840, 540}, {1920, 541, 3840, 1080}}},
        {3, {Testing::kWork3}},
    };
    for (const auto& [screen, cells] : drawn) {
        model->SetCells(screen, cells);
    }

    // Hiding is posted ahead of the save, so the grids are already gone when the request is
    // handled, and it still has to be applied to the three screens.
    PartitionMessageQueue::Post({DP_MSG_HIDE_GRIDS, 0, 0, 0});
    PostCustomGridSave(BuildSaveRequest(*model));
    // The event comes last, after every screen's layout was applied.
    ASSERT_TRUE(PartitionRoad::Eventually([this] { return road_.events.Saved() != 0; }));

    // One event stands for the whole save, not one for each screen.
    EXPECT_EQ(road_.events.Saved(), 1);
    const std::shared_ptr<PartitionMgr> manager = PartitionRoad::Manager();
    ASSERT_NE(manager, nullptr);
    // The pair is copied, not referenced, so that the expected cells of screen 1 can be adjusted
    // while drawn stays const.
    for (auto [screen, cells] : drawn) {
        if (screen == 1) {
            cells.front().left = 0; // snapped to the work area
        }
        EXPECT_EQ(plugin->GetLayoutType(screen), current) << screen;
        DPRects stored;
        ASSERT_TRUE(plugin->GetTemplateRects(screen, stored, LayoutTypes::TemplateIndexOf(current)));
        DPRects expected;
        ASSERT_TRUE(RectsToFractions(displays_.get(), screen, cells, expected));
        EXPECT_EQ(stored, expected) << screen;
        Cells grid;
        // Cell 0 is the whole work area and not part of the drawn grid, so it is left out before
        // comparing.
        for (const PartitionCell& cell : manager->CellsOf(screen)) {
            if (PackedCellNumber(cell.key) != 0) {
                grid.push_back(cell.rect);
            }
        }
        EXPECT_EQ(grid, cells) << screen;
    }
}

} // namespace
} // namespace Lumira
