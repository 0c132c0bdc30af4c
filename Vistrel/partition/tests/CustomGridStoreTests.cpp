/*
 * Checks how edited grids are tidied, stored and read back. The lower tests go straight to the
 * value's byte layout, the snapping of edges and the absorbing of strips. The save tests follow a
 * whole save: a request is built from the model, posted, drained from the message queue, redeemed
 * by its ticket and applied to a target made of the fixture's doubles. They then compare the
 * stored bytes, the templates and layouts recorded by the partition double, and the events raised.
 * A request can be redeemed once, so each test posts its own.
 */
#include "Vistrel/partition/data/ApplySavedCustomGrids.h"
#include "Vistrel/partition/data/CustomGridCleanUp.h"
#include "Vistrel/partition/data/CustomGridSaveRequest.h"
#include "Vistrel/partition/data/CustomGridStore.h"
#include "Vistrel/partition/data/CustomGridsValue.h"
#include "Vistrel/partition/data/DisplayKeys.h"
#include "Vistrel/partition/dispatch/PartitionMessageQueue.h"
#include "Vistrel/partition/DPCustomGrid.h"
#include "Vistrel/partition/layout/MonitorWorkArea.h"

#include "Vistrel/partition/tests/CustomGridFixture.h"

#include "Vistrel/core/events/DataEventArgs.h"
#include "Vistrel/core/events/EventType.h"
#include "Vistrel/core/events/IDataEvent.h"

#include "Platform/registry/Registry.h"
#include "Platform/registry/RegistryKey.h"

#include <gtest/gtest.h>

#include <array>
#include <mutex>
#include <string>
#include <vector>

namespace Lumira {
namespace {

using Cells = std::vector<RECT>;
using Testing::kWork1;
using Testing::kWork2;
using Testing::kWork3;

// Keeps source and name as one string, such as "1 dp_custom_saved", so a single comparison checks
// both along with the number of events. The mutex guards the list if an event is raised on another
// thread.
class SavedEvents : public IDataEvent {
public:
    void OnDataEvent(std::uint32_t source, const DataEventArgs* args) override
    {
        std::lock_guard lock(mutex);
        names.push_back(std::to_string(source) + " " + args->name);
    }
    std::mutex mutex;
    std::vector<std::string> names;
};

class CustomGridStoreTest : public Testing::CustomGridTest {
protected:
    CustomGridStoreTest() { product_.AddListener(EventType::Data, PluginIds::Partition, &events_); }
    // events_ belongs to this class and is destroyed before product_ in the base, so it has to be
    // unregistered here or the product would keep a pointer to a dead listener.
    ~CustomGridStoreTest() override { product_.RemoveListener(EventType::Data, PluginIds::Partition, &events_); }

    // The target borrows the fixture's objects and the caller's model; all of them must outlive
    // the call that applies the request.
    CustomGridSaveTarget Target(DPCustomGrid& model)
    {
        CustomGridSaveTarget target;
        target.partition = &partition_;
        target.displays = displays_.get();
        target.model = &model;
        target.product = &product_;
        // Stands in for the manager's own record of work areas, which stays available when the
        // monitor cannot be read. The range check comes before the index because screen 0 would
        // wrap to a huge unsigned number; such screens get an empty rectangle.
        target.recordedWorkArea = [](std::uint32_t screen) {
            const RECT areas[] = {kWork1, kWork2, kWork3};
            return screen >= 1 && screen <= 3 ? areas[screen - 1] : RECT{};
        };
        return target;
    }

    // The request the editor's save posts, as the message thread receives it.
    std::unique_ptr<CustomGridSaveRequest> PostedRequest(DPCustomGrid& model)
    {
        PostCustomGridSave(BuildSaveRequest(model));
        const auto messages = PartitionMessageQueue::TakeAll();
        EXPECT_EQ(messages.size(), 1u);
        // ASSERT_EQ cannot be used in a function that returns a value, so the check above just
        // records the failure and this test keeps messages[0] from being read on an empty queue.
        // Callers assert that the result is not null.
        if (messages.size() != 1 || messages[0].message != DP_MSG_SAVE_CUSTOM_GRIDS) {
            return nullptr;
        }
        // The message carries a ticket, not the request itself; redeeming it hands over ownership.
        return TakeCustomGridSave(messages[0].param1);
    }

    SavedEvents events_;
};

// Builds expected values by hand, four bytes per field with the lowest first: 1920 (0x780) becomes
// 80 07 00 00.
std::vector<BYTE> Bytes(std::initializer_list<std::int32_t> fields)
{
    std::vector<BYTE> bytes;
    for (std::int32_t field : fields) {
        // Shifting the unsigned form gives the two's complement bytes of negative fields: -2
        // becomes FE FF FF FF.
        const auto value = static_cast<std::uint32_t>(field);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<BYTE>(value >> shift));
        }
    }
    return bytes;
}

// The count includes the reference rectangle, so an empty grid has count 1 and one cell has count
// 2. The last case covers negative edges and one that needs more than 16 bits.
TEST_F(CustomGridStoreTest, TheValueIsTheCountTheReferenceAndTheCellsLittleEndian)
{
    struct Case {
        const char* name;
        Cells cells;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"none", {}, Bytes({1, 0, 0, 1920, 1040})},
        {"the work area", {kWork1}, Bytes({2, 0, 0, 1920, 1040, 0, 0, 1920, 1040})},
        {"negative edges", {{-1920, -1, -2, 70000}}, Bytes({2, 0, 0, 1920, 1040, -1920, -1, -2, 70000})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeCustomGridsValue(kWork1, c.cells), c.bytes) << c.name;
        // A 4-byte count and 16 bytes per rectangle: one cell gives 4 + 16 * 2 = 36.
        EXPECT_EQ(c.bytes.size(), CustomGridsCountBytes + CustomGridsRectBytes * (c.cells.size() + 1)) << c.name;
    }
}

// The value ends with its last cell: nothing past it is written out.
TEST_F(CustomGridStoreTest, ACommitWritesTheScreensValueAsBinaryInItsGridFolder)
{
    struct Case {
        const char* name;
        Cells cells;
        DWORD size;
    } cases[] = {{"one cell: count 2", {kWork1}, 36}, {"no cell: count 1", {}, 20}};
    // Both cases write to screen 1, so the second also shows that a 20-byte value fully replaces
    // the 36-byte one before it.
    for (const Case& c : cases) {
        auto model = MakeModel();
        model->SetCells(1, c.cells);
        model->Commit(1);
        // Opened by its literal path, so the folder name is checked apart from the storage class
        // that wrote it.
        auto key = Platform::RegistryKey::Open(HKEY_CURRENT_USER,
                                               storage_.GetRegistryRoot() + "\\NVK0001\\1\\CustomGridFolder");
        ASSERT_TRUE(key) << c.name;
        DWORD type = 0;
        DWORD size = 0;
        // With no data buffer the call reports just the type and size.
        ASSERT_EQ(Platform::RegQueryValueEx(key->Handle(), "CustomGrids", &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, REG_BINARY) << c.name;
        EXPECT_EQ(size, c.size) << c.name;
        EXPECT_EQ(StoredValue(1), MakeCustomGridsValue(kWork1, c.cells)) << c.name;
    }
}

// A round trip: pixels are committed, read back through the product's reader and compared with a
// direct conversion of the same cells. Equality of fractions shows that writer, reader and
// RectsToFractions agree on the reference and on the one-pixel seams.
TEST_F(CustomGridStoreTest, TheLandedReaderReadsTheCommittedCellsAsTheSameFractions)
{
    const Cells cells{{0, 0, 639, 519}, {0, 520, 639, 1040}, {640, 0, 1920, 1040}};
    auto model = MakeModel();
    model->SetCells(1, cells);
    model->Commit(1);

    std::array<BYTE, CustomGridsBufferBytes> buffer{};
    DWORD size = 0;
    ASSERT_TRUE(ReadCustomGrids(&storage_, displays_.get(), 1, buffer, size));
    DPRects read;
    // The span ends at the size that was read; the rest of the buffer is zero filling and not part
    // of the value.
    ASSERT_TRUE(ReadCustomGridsValue(std::span<const BYTE>(buffer.data(), size), read));
    DPRects expected;
    ASSERT_TRUE(RectsToFractions(displays_.get(), 1, cells, expected));
    EXPECT_EQ(read, expected);
}

// 49 cells and the reference fill the buffer exactly: 4 + 16 * 50 = 804. With 50 cells the value
// takes 820 bytes, so the store succeeds and the read is refused.
TEST_F(CustomGridStoreTest, AGridOfMoreThan49CellsIsNotReadBackByThe804ByteReader)
{
    Cells cells;
    for (LONG i = 0; i < 50; ++i) {
        // Columns 38 pixels apart, the last one from 1862 to 1899, so all 50 fit inside screen 1.
        cells.push_back({i * 38, 0, i * 38 + 37, 1040});
    }
    ASSERT_TRUE(StoreCustomGrids(&storage_, displays_.get(), 1, kWork1, cells));
    std::array<BYTE, CustomGridsBufferBytes> buffer{};
    DWORD size = 0;
    EXPECT_FALSE(ReadCustomGrids(&storage_, displays_.get(), 1, buffer, size));
}

// 4 is one past the machine's last screen; 0 has an entry in the model but no screen behind it.
TEST_F(CustomGridStoreTest, NothingIsWrittenForScreen0OrAScreenThatIsNotThere)
{
    for (std::uint32_t screen : {0u, 4u}) {
        EXPECT_FALSE(StoreCustomGrids(&storage_, displays_.get(), screen, kWork1, {kWork1})) << screen;
    }
    // Screen 0 would otherwise have been written over the first screen's grid.
    auto model = MakeModel();
    model->Commit(0);
    EXPECT_TRUE(StoredValue(1).empty());
}

// The limit of 5 is inclusive and applies on both sides of the border: 1915 and -5 snap, 6 does
// not. Each edge is judged alone, so in the last case the bottom moves from 1043 to 1040 while the
// top stays at 200.
TEST_F(CustomGridStoreTest, EdgesWithin5PixelsOfTheWorkAreaAreSnappedToIt)
{
    struct Case {
        const char* name;
        RECT cell;
        RECT snapped;
    } cases[] = {
        {"left 4 inside", {4, 0, 1920, 1040}, {0, 0, 1920, 1040}},
        {"left 6 inside", {6, 0, 1920, 1040}, {6, 0, 1920, 1040}},
        {"right 5 short", {0, 0, 1915, 1040}, {0, 0, 1920, 1040}},
        {"top 5 outside", {0, -5, 1920, 1040}, {0, 0, 1920, 1040}},
        {"bottom 3 outside, top 200 inside", {0, 200, 1920, 1043}, {0, 200, 1920, 1040}},
    };
    for (const Case& c : cases) {
        Cells cells{c.cell};
        SnapCellsToWorkArea(kWork1, cells);
        EXPECT_EQ(cells, Cells{c.snapped}) << c.name;
    }
}

// The neighbour takes over the strip's far edge, which keeps the next seam where it was: in the
// first case the upper cell ends at 580 and the lower still starts at 581. Where cells lie on both
// sides, the one above or to the left grows; at the top or left border the one after the strip
// does.
TEST_F(CustomGridStoreTest, StripsAreDroppedAndTheirNeighbourTakesTheirPlace)
{
    struct Case {
        const char* name;
        Cells cells;
        Cells kept;
    } cases[] = {
        {"80 high in the middle: the cell above grows down",
         {{0, 0, 1920, 500}, {0, 501, 1920, 580}, {0, 581, 1920, 1040}},
         {{0, 0, 1920, 580}, {0, 581, 1920, 1040}}},
        {"80 high at the top: the cell below grows up",
         {{0, 0, 1920, 80}, {0, 81, 1920, 1040}},
         {{0, 0, 1920, 1040}}},
        {"60 wide in the middle: the cell to the left grows right",
         {{0, 0, 900, 1040}, {901, 0, 960, 1040}, {961, 0, 1920, 1040}},
         {{0, 0, 960, 1040}, {961, 0, 1920, 1040}}},
        {"60 wide at the left: the cell to the right grows left",
         {{0, 0, 60, 1040}, {61, 0, 1920, 1040}},
         {{0, 0, 1920, 1040}}},
        {"a strip with no neighbour is dropped all the same", {{500, 500, 550, 550}}, {}},
    };
    for (const Case& c : cases) {
        Cells cells = c.cells;
        AbsorbThinCells(kWork1, cells);
        EXPECT_EQ(cells, c.kept) << c.name;
    }
}

TEST_F(CustomGridStoreTest, ThreeScreensAreSavedEachOnTheCurrentTemplateWithOneEvent)
{
    // Not the double's default, so the recorded index 2 and the layouts must come from the
    // plug-in's current template.
    partition_.currentTemplateType = LayoutTypes::Template2;
    auto model = MakeModel();
    model->SetCells(1, {{3, 0, 960, 1040}, {961, 0, 1920, 1040}});
    // The lower cell is 1080 - 1001 = 79 pixels high, a strip; the upper one grows to 1080 and
    // becomes the whole work area.
    model->SetCells(2, {{1920, 0, 3840, 1000}, {1920, 1001, 3840, 1080}});
    model->SetCells(3, {kWork3});

    const auto request = PostedRequest(*model);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->screens, (std::vector<std::uint32_t>{1, 2, 3}));
    ApplySavedCustomGrids(*request, Target(*model));

    // Asserted before the loop, which indexes the list by screen number minus one.
    ASSERT_EQ(partition_.templatesSet.size(), 3u);
    for (std::uint32_t screen = 1; screen <= 3; ++screen) {
        const auto& [display, index, fractions] = partition_.templatesSet[screen - 1];
        EXPECT_EQ(display, screen);
        EXPECT_EQ(index, 2);
        EXPECT_FALSE(StoredValue(screen).empty()) << screen;
    }
    EXPECT_EQ(partition_.layoutsSet, (std::vector<std::pair<std::uint32_t, std::int32_t>>{
                                         {1, LayoutTypes::Template2},
                                         {2, LayoutTypes::Template2},
                                         {3, LayoutTypes::Template2}}));
    // One event for the whole save, not one per screen.
    EXPECT_EQ(events_.names, std::vector<std::string>{"1 dp_custom_saved"});

    // Screen 1's left edge was snapped; screen 2's 79-pixel strip was absorbed.
    const Cells screen1{{0, 0, 960, 1040}, {961, 0, 1920, 1040}};
    EXPECT_EQ(StoredValue(1), MakeCustomGridsValue(kWork1, screen1));
    EXPECT_EQ(StoredValue(2), MakeCustomGridsValue(kWork2, {kWork2}));
    Cells committed;
    // Applying also puts the tidied cells back into the model, so the editor shows what was
    // stored: the left edge is 0, no longer 3.
    ASSERT_TRUE(model->GetCells(1, committed));
    EXPECT_EQ(committed, screen1);
    // The plug-in holds the same grid as fractions.
    DPRects fractions;
    ASSERT_TRUE(RectsToFractions(displays_.get(), 1, screen1, fractions));
    EXPECT_EQ(std::get<2>(partition_.templatesSet[0]), fractions);
}

TEST_F(CustomGridStoreTest, AScreenWhoseMonitorCannotBeReadKeepsItsTemplateButItsCellsAreStored)
{
    // No output of the machine has this device name, so the lookup of screen 3's monitor fails and
    // the model has no work area for it.
    displays_->Amend(displays_->GetScreenByNumber(3), [](DisplayInfo& r) { r.adapterDeviceName = "\\\\.\\DISPLAY9"; });
    auto model = MakeModel();
    ASSERT_FALSE(model->GetWorkArea(3));
    // 3844 and 2 lie 4 and 2 pixels inside the recorded work area, so both snap, to 3840 and 0.
    // This shows that recordedWorkArea is used when the model has none.
    const Cells cells{{3844, 2, 4800, 1080}, {4801, 0, 5760, 1080}};
    model->SetCells(3, cells);

    const auto request = PostedRequest(*model);
    ASSERT_NE(request, nullptr);
    ApplySavedCustomGrids(*request, Target(*model));

    // Fractions need a readable monitor, so no template is set for screen 3; the other screens are
    // not affected.
    for (const auto& [display, index, fractions] : partition_.templatesSet) {
        EXPECT_NE(display, 3u);
    }
    // Snapped against the manager's record, written against no reference.
    EXPECT_EQ(StoredValue(3), MakeCustomGridsValue(RECT{}, {{3840, 0, 4800, 1080}, {4801, 0, 5760, 1080}}));
    // The layout is still switched for screen 3, even though its template was left alone.
    EXPECT_EQ(partition_.layoutsSet.back(), (std::pair<std::uint32_t, std::int32_t>{3, LayoutTypes::Template1}));
    EXPECT_EQ(events_.names, std::vector<std::string>{"1 dp_custom_saved"});
}

TEST_F(CustomGridStoreTest, WithoutScreensNothingIsStoredAndNoEventRaised)
{
    UseScreens(0);
    // Made after UseScreens, which replaces the displays that a model points at.
    auto model = MakeModel();
    const auto request = PostedRequest(*model);
    // A request is posted and redeemed even with no screens in it; applying it then has no effect
    // and raises no event.
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(request->screens.empty());
    ApplySavedCustomGrids(*request, Target(*model));
    EXPECT_TRUE(partition_.templatesSet.empty());
    EXPECT_TRUE(partition_.layoutsSet.empty());
    EXPECT_TRUE(events_.names.empty());
}

// Wrong tickets are tried first to show that they do not use up the pending request. The real
// ticket then works once, and a second try finds nothing.
TEST_F(CustomGridStoreTest, ARequestIsTakenOnceAndUnknownTicketsFindNothing)
{
    auto model = MakeModel();
    PostCustomGridSave(BuildSaveRequest(*model));
    const auto messages = PartitionMessageQueue::TakeAll();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(TakeCustomGridSave(messages[0].param1 + 1), nullptr);
    EXPECT_EQ(TakeCustomGridSave(0), nullptr);
    EXPECT_NE(TakeCustomGridSave(messages[0].param1), nullptr);
    EXPECT_EQ(TakeCustomGridSave(messages[0].param1), nullptr);
}

TEST_F(CustomGridStoreTest, ARequestCoversTheLoadedScreens1To8InOrder)
{
    auto model = MakeModel();
    // A screen the model did not load counts once it was edited.
    model->SetCells(5, {{0, 0, 10, 10}});
    model->PushUndo(5);
    // Screen 0 gets the same treatment as screen 5 and is still left out.
    model->SetCells(0, {kWork1});
    model->PushUndo(0);
    const CustomGridSaveRequest request = BuildSaveRequest(*model);
    EXPECT_EQ(request.screens, (std::vector<std::uint32_t>{1, 2, 3, 5}));
    EXPECT_EQ(request.cells.at(2), Cells{kWork2});
    EXPECT_EQ(request.cells.at(5), (Cells{{0, 0, 10, 10}}));
}

} // namespace
} // namespace Lumira
