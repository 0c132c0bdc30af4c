/*
 * Exercises the topology cache on a simulated machine. A case lays the machine out, calls the
 * cache, and then compares the returned code, the simulated outputs and the recorded
 * SetDisplayConfig calls. In these cases 0 means success, small positive codes mark requests
 * dropped without a system call, and system error codes come back unchanged. Display ids depend on
 * the source a monitor sits on, so the displays are enumerated again after a change that moves
 * one. The last case runs refreshes, reads and applies on several threads at once.
 */
#include "Vistrel/plugins/displays/DisplayTopologyCache.h"

#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/TopologyMachines.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Lumira {
namespace {

using namespace Platform;

// The low word is the source number, counted from 1, and the high word is the monitor's place on
// that source: 0x20001 is the second monitor of source 1, which is there when the displays are
// cloned.
constexpr std::uint32_t A = 0x10001;
constexpr std::uint32_t B = 0x10002;
constexpr std::uint32_t C = 0x20001;

class DisplayTopologyTest : public Platform::Testing::PlatformTest {
protected:
    // Has to come first in a case: both pointers are null until then, and the machine must be laid
    // out before the objects that work on it. The cache refers to displays_, which is declared
    // earlier and therefore outlives it.
    void Use(bool clone = false)
    {
        Lumira::Testing::UseTopologyMachine(clone);
        displays_ = std::make_unique<Lumira::Testing::MachineDisplays>();
        topology_ = std::make_unique<DisplayTopologyCache>(*displays_, *displays_);
    }

    // Looks the output up afresh and returns a copy, so a result shows the machine at the time of
    // the call and is not altered by later changes. The numbered output must exist, as the lookup
    // is dereferenced.
    static MachineOutput Output(int number)
    {
        return *CurrentMachine()->FindOutput("\\\\.\\DISPLAY" + std::to_string(number));
    }

    std::unique_ptr<Lumira::Testing::MachineDisplays> displays_;
    std::unique_ptr<DisplayTopologyCache> topology_;
};

TEST_F(DisplayTopologyTest, ThePrimaryStaysPrimaryAndAnotherBecomesItWithEveryoneMoved)
{
    Use();
    EXPECT_EQ(topology_->SetPrimaryDisplay(A), 1);
    EXPECT_TRUE(SetDisplayConfigCallsForTest().empty()) << "nothing applied";
    // The primary display sits at the origin, so B's move from (1920, 0) to (0, 0) shifts the
    // whole desktop by -1920. A therefore ends up with a left edge of -1920 and a right edge of 0.
    EXPECT_EQ(topology_->SetPrimaryDisplay(B), 0);
    ASSERT_EQ(SetDisplayConfigCallsForTest().back().flags, DisplayTopologyCache::ApplySupplied);
    EXPECT_TRUE(Output(2).primary);
    EXPECT_EQ(Output(2).desktop, (RECT{0, 0, 2560, 1440}));
    EXPECT_EQ(Output(1).desktop, (RECT{-1920, 0, 0, 1080}));
}

TEST_F(DisplayTopologyTest, RotationCodesOutsideTwoToFourApplyNone)
{
    Use();
    struct Case {
        std::uint32_t asked;
        int applied;
    };
    // Valid and invalid codes alternate so that each fallback is visible: 7 has to undo the 2
    // applied before it, and 0 has to undo the 4. An invalid code is not an error; the call still
    // returns 0 and applies 1.
    for (const Case c : {Case{2, 2}, Case{7, 1}, Case{4, 4}, Case{0, 1}}) {
        EXPECT_EQ(topology_->SetRotation(B, c.asked), 0) << c.asked;
        EXPECT_EQ(Output(2).rotation, c.applied) << c.asked;
        std::uint32_t read = 0;
        EXPECT_EQ(topology_->GetRotation(B, read), 0);
        EXPECT_EQ(read, static_cast<std::uint32_t>(c.applied));
    }
    EXPECT_EQ(Output(1).rotation, 1);
}

TEST_F(DisplayTopologyTest, TurningOneOfTwoClonesTurnsBoth)
{
    Use(true);
    // Only C is asked for, but A shares its source, so both of that source's paths have to carry
    // the new rotation in the same call.
    EXPECT_EQ(topology_->SetRotation(C, 2), 0);
    const auto call = SetDisplayConfigCallsForTest().back();
    ASSERT_EQ(call.paths.size(), 3u);
    EXPECT_EQ(call.paths[0].targetInfo.rotation, 2u);
    EXPECT_EQ(call.paths[1].targetInfo.rotation, 2u);
    EXPECT_EQ(call.paths[2].targetInfo.rotation, 1u) << "the other source stays";
    EXPECT_EQ(Output(1).rotation, 2);
}

TEST_F(DisplayTopologyTest, PositionsMoveOnlyNonPrimaryDisplaysAwayFromTheOrigin)
{
    Use();
    // Two refusals with code 1: B may not take the origin, which belongs to the primary display,
    // and the primary display A may not leave it. Neither reaches the system.
    EXPECT_EQ(topology_->SetPosition(B, 0, 0), 1);
    EXPECT_EQ(topology_->SetPosition(A, 100, 0), 1);
    EXPECT_TRUE(SetDisplayConfigCallsForTest().empty());
    EXPECT_EQ(topology_->SetPosition(B, 0, 1080), 0);
    EXPECT_EQ(Output(2).desktop.top, 1080);
}

TEST_F(DisplayTopologyTest, PathRecordsAndPathInfoDescribeTheExtendedDesktop)
{
    Use();
    std::vector<DisplayPathRecord> records;
    ASSERT_EQ(topology_->GetPathRecords(records), 0);
    ASSERT_EQ(records.size(), 2u);
    // Source ids count from 0 while the low word of a display id counts from 1, so source 0 goes
    // with 0x10001 and source 1 with 0x10002.
    EXPECT_EQ(records[0], (DisplayPathRecord{36, 0, A, 0, 0, 1920, 1080, 1, 1}));
    EXPECT_EQ(records[1], (DisplayPathRecord{36, 1, B, 1920, 0, 2560, 1440, 1, 1}));
    DisplayPathRecord info;
    // A marker to show which fields are filled in: GetPathInfo leaves it at 77, whereas
    // GetPathRecords reports 1 for the same display.
    info.scaling = 77;
    ASSERT_EQ(topology_->GetPathInfo(B, info), 0);
    EXPECT_EQ(info, (DisplayPathRecord{36, 1, B, 1920, 0, 2560, 1440, 1, 77})) << "scaling is not written";
}

TEST_F(DisplayTopologyTest, RecordsSharingASourceIdCloneAndSplitClonesTakeAFreeSource)
{
    Use();
    // Both records name source 0, which makes them clones on output 1 and leaves output 2 without
    // a monitor. The request is validated first and applied in a second call.
    EXPECT_EQ(topology_->ApplyPathRecords({{36, 0, A, 0, 0, 1920, 1080, 1, 1}, {36, 0, B, 0, 0, 1920, 1080, 1, 1}}), 0);
    EXPECT_EQ(Output(1).monitors.size(), 2u);
    EXPECT_FALSE(Output(2).attachedToDesktop);
    const auto calls = SetDisplayConfigCallsForTest();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].flags, DisplayTopologyCache::ValidateAllowingChanges);
    EXPECT_EQ(calls[1].flags, DisplayTopologyCache::ApplyAllowingChanges);

    // B has become the second monitor of source 1, so its id is now 0x20001 and the displays must
    // be read again before that id can be used. Source id 5 only has to differ from 0: the display
    // is placed on output 2.
    displays_->Enumerate();
    EXPECT_EQ(topology_->ApplyPathRecords({{36, 0, A, 0, 0, 1920, 1080, 1, 1}, {36, 5, 0x20001, 1920, 0, 1920, 1080, 1, 1}}), 0);
    EXPECT_EQ(Output(1).monitors.size(), 1u);
    EXPECT_TRUE(Output(2).attachedToDesktop) << "the first source not in use";
    EXPECT_EQ(Output(2).desktop.left, 1920);
}

TEST_F(DisplayTopologyTest, ARejectedRequestPutsThePreviousConfigurationBack)
{
    Use();
    const auto before = *CurrentMachine();
    // The call returns 0 although the request was refused, so the result alone does not show that
    // the old layout was put back. The second recorded call carries that layout, and the machine
    // has to equal the copy taken before.
    FailDisplayConfigForTest(DisplayConfigFault::Set, static_cast<LONG>(ERROR_BAD_CONFIGURATION));
    // Two sources and two targets: four mode entries.
    EXPECT_EQ(topology_->ApplyPathRecords({{36, 0, A, 0, 0, 1920, 1080, 1, 1}, {36, 1, B, 0, 1080, 2560, 1440, 2, 1}}), 0);
    const auto calls = SetDisplayConfigCallsForTest();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].paths.size(), 2u);
    EXPECT_EQ(calls[1].paths[1].sourceInfo.id, 1u) << "the configuration read first";
    EXPECT_EQ(*CurrentMachine(), before);
}

TEST_F(DisplayTopologyTest, ARejectedSmallRequestIsPassedOn)
{
    Use();
    FailDisplayConfigForTest(DisplayConfigFault::Set, static_cast<LONG>(ERROR_BAD_CONFIGURATION));
    // One shared source and two targets make three mode entries, one fewer than in the case above.
    // Here the error goes back to the caller and no restoring call follows.
    EXPECT_EQ(topology_->ApplyPathRecords({{36, 0, A, 0, 0, 1920, 1080, 1, 1}, {36, 0, B, 0, 0, 1920, 1080, 1, 1}}),
              static_cast<LONG>(ERROR_BAD_CONFIGURATION));
    EXPECT_EQ(SetDisplayConfigCallsForTest().size(), 1u);
}

TEST_F(DisplayTopologyTest, AnUnknownDisplayOrAFailedRefreshDoesNothing)
{
    Use();
    // An unknown display gives 3 when it comes in a path record but 1 when its rotation is set.
    EXPECT_EQ(topology_->ApplyPathRecords({{36, 0, 0x30001, 0, 0, 800, 600, 1, 1}}), 3);
    EXPECT_EQ(topology_->SetRotation(0x30001, 2), 1);
    FailDisplayConfigForTest(DisplayConfigFault::BufferSizes, static_cast<LONG>(ERROR_GEN_FAILURE), 2);
    EXPECT_EQ(topology_->SetRotation(B, 2), 1);
    // A refresh that fails in the query does not keep the old paths: B was known before, and
    // asking for it now gives 1.
    FailDisplayConfigForTest(DisplayConfigFault::Query, static_cast<LONG>(ERROR_GEN_FAILURE), 1);
    EXPECT_EQ(topology_->RefreshTopology(), static_cast<LONG>(ERROR_GEN_FAILURE));
    DisplayPathRecord info;
    EXPECT_EQ(topology_->GetPathInfo(B, info), 1) << "the failed refresh left an empty cache";
    EXPECT_TRUE(SetDisplayConfigCallsForTest().empty());
}

TEST_F(DisplayTopologyTest, CloneAndExtendGoToTheSystemUnderTheMutex)
{
    Use();
    // One system call does the whole switch in each direction, told apart by its flags, with no
    // separate validation as for path records.
    EXPECT_EQ(topology_->SetCloneTopology(), 0);
    EXPECT_EQ(Output(1).monitors.size(), 2u);
    EXPECT_EQ(topology_->SetExtendTopology(), 0);
    const auto calls = SetDisplayConfigCallsForTest();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].flags, DisplayTopologyCache::ApplyClone);
    EXPECT_EQ(calls[1].flags, DisplayTopologyCache::ApplyExtend);
}

// Refreshes free and refill the cache while readers and appliers use it; the
// sanitizer build shows any read of a freed array.
TEST_F(DisplayTopologyTest, RacingRefreshesAndAppliesStayClean)
{
    Use();
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    // The writer sets the length of the race: it switches B's monitor and output on and off thirty
    // times and then raises stop, which ends the other loops.
    threads.emplace_back([&] {
        for (int i = 0; i < 30; ++i) {
            ASSERT_TRUE(UpdateCurrentMachine([&](SimulatedMachine& machine) {
                machine.FindMonitor("b")->active = i % 2 == 0;
                machine.FindOutput("\\\\.\\DISPLAY2")->attachedToDesktop = i % 2 == 0;
            }));
        }
        stop = true;
    });
    for (int refresher = 0; refresher < 2; ++refresher) {
        threads.emplace_back([&] {
            while (!stop) {
                topology_->RefreshTopology();
                DisplayPathRecord info;
                topology_->GetPathInfo(A, info);
            }
        });
    }
    // The layout may change between reading the records and applying them, so the records can name
    // a display that has just gone. Results are ignored here for that reason.
    threads.emplace_back([&] {
        while (!stop) {
            std::vector<DisplayPathRecord> records;
            topology_->GetPathRecords(records);
            topology_->ApplyPathRecords(records);
        }
    });
    threads.emplace_back([&] {
        while (!stop) {
            topology_->SetRotation(A, 1);
            DisplayPathRecord info;
            topology_->GetPathInfo(B, info);
        }
    });
    // The threads use the locals above by reference, so they must all have ended before this scope
    // does. The read that follows then has the cache to itself and must succeed.
    for (auto& thread : threads) {
        thread.join();
    }
    std::vector<DisplayPathRecord> records;
    EXPECT_EQ(topology_->GetPathRecords(records), 0);
}

} // namespace
} // namespace Lumira
