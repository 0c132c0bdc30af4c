/*
 * Exercises the display system that the shared fixture creates and initialises: its shared-memory
 * cache, its keyed map of displays and its process-wide pointers. Tests fill the map directly with
 * InsertDisplay or through a driver's AddDisplay, then read it back by walking, by lookup or by
 * count. The map has one cursor that the walking and lookup calls share, so the order of calls
 * inside a test is part of what it checks.
 */
#include "Vistrel/display/tests/DisplayTestSupport.h"

#include "Platform/shm/FileMapping.h"
#include "Vistrel/display/TraceLog.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace DisplayTesting {
namespace {

using DisplaySystemTest = DisplaySdkTest;

// Puts the kind in the upper 32 bits and the id in the lower 32, so keys sort by kind first and by
// id within a kind. The kind is widened before the shift, because shifting a 32-bit DWORD by 32 is
// undefined. Kind 2 with id 0x10001 gives 0x200010001.
DisplayKey Key(DWORD kind, DWORD id) { return (DisplayKey{kind} << 32) | id; }

TEST_F(DisplaySystemTest, InitMapsTheCacheNamedAfterTheApplicationAllZero)
{
    auto mapping = Platform::FileMapping::Open("SDK_TestEnumerator_Caching");
    ASSERT_TRUE(mapping);
    // The scan below uses the same byte count as its bound, so the two literals have to change
    // together.
    EXPECT_EQ(mapping->Size(), 963600u);
    auto view = mapping->Map(Platform::ViewAccess::Read);
    ASSERT_TRUE(view);
    EXPECT_TRUE(std::all_of(view.Bytes(), view.Bytes() + 963600, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(system_->SdkRegistryKey(), "Software\\Lumira\\SDK\\SDK");
}

TEST_F(DisplaySystemTest, AnEarlierContentUnderTheNameIsCleared)
{
    Record(3)[100] = 7;
    // The fixture's own system has not been released yet, so the byte goes from 7 to 0 through
    // clearing in the second Init and not through the old mapping having gone away.
    auto second = CreateDisplaySystem();
    second->Init("SDK");
    EXPECT_EQ(GetDisplayCache()->Record(3)[100], 0);
    second->Release();
}

TEST_F(DisplaySystemTest, DisplaysWalkInKeyOrderWhateverTheOrderAdded)
{
    // Both displays share one id, so the kind alone decides the order. They are inserted against
    // that order to show that the walk follows the key.
    auto intel10 = std::make_shared<FakeDisplay>(kKindIntelIgcl10, 0x10001);
    auto cui = std::make_shared<FakeDisplay>(kKindIntelCui, 0x10001);
    system_->InsertDisplay(Key(kKindIntelIgcl10, 0x10001), intel10);
    system_->InsertDisplay(Key(kKindIntelCui, 0x10001), cui);
    EXPECT_EQ(system_->GetFirstDisplay(), cui.get());
    EXPECT_EQ(system_->GetNextDisplay(), intel10.get());
    // Stepping past the end answers null but leaves the cursor on the last display, which is why
    // the step back below reaches the one before it.
    EXPECT_EQ(system_->GetNextDisplay(), nullptr);
    EXPECT_EQ(system_->GetCurrentDisplay(), intel10.get());
    EXPECT_EQ(system_->GetPreviousDisplay(), cui.get());
    EXPECT_EQ(system_->GetPreviousDisplay(), nullptr);
    EXPECT_EQ(system_->GetLastDisplay(), intel10.get());
    int count = 0;
    EXPECT_TRUE(system_->GetDisplayCount(&count));
    EXPECT_EQ(count, 2);
    // A successful lookup also moves the cursor to the display it found.
    EXPECT_EQ(system_->FindDisplay(Key(kKindIntelCui, 0x10001)), cui.get());
    EXPECT_EQ(system_->GetCurrentDisplay(), cui.get());
    EXPECT_TRUE(system_->SelectDisplay(intel10.get()));
    EXPECT_EQ(system_->GetCurrentDisplay(), intel10.get());
}

TEST_F(DisplaySystemTest, AnEmptyMapAnswersNullAndLeavesTheCountAlone)
{
    EXPECT_EQ(system_->GetFirstDisplay(), nullptr);
    EXPECT_EQ(system_->GetNextDisplay(), nullptr);
    EXPECT_EQ(system_->GetCurrentDisplay(), nullptr);
    EXPECT_EQ(system_->FindDisplay(Key(kKindGdi, 0x10001)), nullptr);
    // A value the call would not produce for an empty map, so a write to the output on failure
    // would show.
    int count = 42;
    EXPECT_FALSE(system_->GetDisplayCount(&count));
    EXPECT_EQ(count, 42);
    // Removing from an empty map counts as success, unlike removing a kind that a filled map does
    // not hold.
    EXPECT_TRUE(system_->RemoveDisplaysOfKind(kKindNvidia));
    EXPECT_EQ(system_->GetDriverInfo(nullptr), 0);
}

struct RemoveCase {
    // Becomes the suffix of the generated test name, so it must be unique and made of characters
    // that GoogleTest allows there.
    const char* name;
    std::vector<DWORD> kinds;
    bool expected;
    std::size_t left;
};

class RemoveDisplaysOfKindTest : public DisplaySdkTest, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(RemoveDisplaysOfKindTest, RemovesOnlyThatKind)
{
    DWORD id = 1;
    for (DWORD kind : GetParam().kinds) {
        system_->InsertDisplay(Key(kind, id), std::make_shared<FakeDisplay>(kind, id));
        // Every entry gets its own id. Without that, the two NVIDIA entries of the first case
        // would share a key and only one would be stored.
        ++id;
    }
    // Places the cursor on the last entry before the removal. In the NvidiaAlone case that is the
    // very display about to be erased.
    system_->GetLastDisplay();
    EXPECT_EQ(system_->RemoveDisplaysOfKind(kKindNvidia), GetParam().expected);
    EXPECT_EQ(system_->DisplayMapSize(), GetParam().left);
    for (const auto& [key, display] : system_->DisplayMapCopy()) {
        EXPECT_NE(display->GetApiType(), kKindNvidia);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoveDisplaysOfKindTest,
                         ::testing::Values(RemoveCase{"NvidiaAndIntel", {kKindNvidia, kKindIntelCui, kKindNvidia}, true, 1},
                                           RemoveCase{"IntelAlone", {kKindIntelCui}, false, 1},
                                           RemoveCase{"Empty", {}, true, 0},
                                           RemoveCase{"NvidiaAlone", {kKindNvidia}, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisplaySystemTest, AKeyAddedTwiceKeepsTheFirstDisplay)
{
    BusDriver driver(kKindGdi, 11);
    auto first = std::make_shared<FakeDisplay>(kKindGdi, 0x10001);
    auto second = std::make_shared<FakeDisplay>(kKindGdi, 0x10001);
    EXPECT_TRUE(driver.AddDisplay(0x10001, first));
    // Adding under a taken key still reports success, although the map stays as it was.
    EXPECT_TRUE(driver.AddDisplay(0x10001, second));
    EXPECT_EQ(driver.GetDisplayCount(), 1u);
    EXPECT_EQ(system_->FindDisplay(Key(kKindGdi, 0x10001)), first.get());
    // Only the local pointer is left, so neither the driver nor the map kept a reference to the
    // rejected display.
    EXPECT_EQ(second.use_count(), 1);
}

TEST_F(DisplaySystemTest, ADriverRemovesOnlyItsOwnKind)
{
    BusDriver gdi(kKindGdi, 11);
    BusDriver nvidia(kKindNvidia, 10);
    // Both displays use the same id, so only the kind half of the key keeps them apart.
    gdi.AddDisplay(0x10001, std::make_shared<FakeDisplay>(kKindGdi, 0x10001));
    nvidia.AddDisplay(0x10001, std::make_shared<FakeDisplay>(kKindNvidia, 0x10001));
    EXPECT_TRUE(gdi.RemoveDisplays());
    EXPECT_EQ(system_->DisplayMapSize(), 1u);
    EXPECT_NE(system_->FindDisplay(Key(kKindNvidia, 0x10001)), nullptr);
}

TEST_F(DisplaySystemTest, ReleaseForgetsTheProcessWideObjects)
{
    system_->Release();
    EXPECT_EQ(GetDisplaySystem(), nullptr);
    EXPECT_EQ(MainTrace(), nullptr);
    EXPECT_EQ(GetDisplayCache(), nullptr);
    // TearDown calls Release through system_, so a live system has to be put back before the test
    // ends.
    system_ = CreateDisplaySystem();
    system_->Init("SDK");
}

} // namespace
} // namespace DisplayTesting
