/*
 * Checks the energy saver status: who is told of a change, on which thread, and where the value
 * comes from. Handlers are registered through tokens, a setter or a watch refresh raises them, and
 * what they captured is read directly afterwards. The value follows the machine description until
 * a test sets one. The last test drives the watch by hand through several machine edits to show
 * which edit raises which event.
 */
#include "Platform/power/EnergySaver.h"

#include "Platform/machine/CurrentMachine.h"
#include "Platform/power/AggregateBattery.h"
#include "Platform/power/MachinePowerWatch.h"
#include "Platform/power/PowerManager.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace Platform::Power;

class EnergySaverTest : public Platform::Testing::PlatformTest {};

TEST_F(EnergySaverTest, ChangeReachesHandlersOnAnotherThread)
{
    std::thread::id seenOn;
    // Starts different from the status set below, so only the handler can have made it On.
    EnergySaverStatus seen = EnergySaverStatus::Disabled;
    auto token = AddEnergySaverStatusChanged([&] {
        seenOn = std::this_thread::get_id();
        seen = GetEnergySaverStatus();
    });
    SetEnergySaverStatusForTest(EnergySaverStatus::On);
    EXPECT_EQ(seen, EnergySaverStatus::On);
    EXPECT_NE(seenOn, std::this_thread::get_id());
}

TEST_F(EnergySaverTest, ReleasedTokenIsNotCalled)
{
    int calls = 0;
    auto token = AddEnergySaverStatusChanged([&] { ++calls; });
    token.Reset();
    SetEnergySaverStatusForTest(EnergySaverStatus::On);
    EXPECT_EQ(calls, 0);
}

TEST_F(EnergySaverTest, ThrowingHandlerDoesNotEndTheProcess)
{
    int calls = 0;
    auto first = AddEnergySaverStatusChanged([&] { ++calls; });
    auto throwing = AddEnergySaverStatusChanged([] { throw std::runtime_error("page gone"); });
    // The exception must not escape from the setter, nor keep the other handler from running:
    // calls still reaches 1.
    SetEnergySaverStatusForTest(EnergySaverStatus::Off);
    EXPECT_EQ(calls, 1);
}

TEST_F(EnergySaverTest, TheMachinesStatusHoldsUntilATestSetsOne)
{
    EXPECT_EQ(GetEnergySaverStatus(), EnergySaverStatus::Off);
    ASSERT_TRUE(Platform::UpdateCurrentMachine([](Platform::SimulatedMachine& m) { m.power.energySaver = 2; }));
    EXPECT_EQ(GetEnergySaverStatus(), EnergySaverStatus::On);
    SetEnergySaverStatusForTest(EnergySaverStatus::Disabled);
    EXPECT_EQ(GetEnergySaverStatus(), EnergySaverStatus::Disabled);
}

TEST_F(EnergySaverTest, AChangedMachineFileRaisesTheEventsOfWhatChangedOnly)
{
    // Refreshed by hand: the watch's thread would do the same on each write.
    MachinePowerWatch watch;
    int saverChanges = 0, reportChanges = 0;
    auto saver = AddEnergySaverStatusChanged([&] { ++saverChanges; });
    auto report = AddAggregateBatteryReportUpdated([&] { ++reportChanges; });
    (void)GetPowerSupplyStatus();
    // The edited copy is stored, then the cached machine is dropped so that Refresh reads the new
    // one. A failed ASSERT returns from this lambda only, not from the test.
    auto change = [&](auto edit) {
        // Another process writes the file: this one still serves what it read.
        auto machine = *Platform::CurrentMachine();
        edit(machine);
        ASSERT_TRUE(Platform::SetCurrentMachine(machine));
        Platform::ResetCurrentMachine();
        watch.Refresh();
    };
    change([](Platform::SimulatedMachine& m) { m.power.energySaver = 2; });
    EXPECT_EQ(saverChanges, 1);
    EXPECT_EQ(reportChanges, 0);
    EXPECT_EQ(GetEnergySaverStatus(), EnergySaverStatus::On);
    // A supply change counts as a report update and leaves the saver count alone.
    change([](Platform::SimulatedMachine& m) { m.power.supply = "NotPresent"; });
    EXPECT_EQ(saverChanges, 1);
    EXPECT_EQ(reportChanges, 1);
    EXPECT_EQ(GetPowerSupplyStatus(), PowerSupplyStatus::NotPresent);
    // Storing an unchanged machine raises nothing, so the sum stays 1 + 1 = 2.
    change([](Platform::SimulatedMachine&) {});
    EXPECT_EQ(saverChanges + reportChanges, 2);
}

} // namespace
