/*
 * Checks how the battery report and supply status start from the machine description, how a bad
 * description is refused, and how a new report is announced. The first test writes a machine,
 * drops what the process has already read and then queries, so the values come from that machine.
 * The last one registers a handler, sets a report and releases the token to show when handlers
 * run.
 */
#include "Platform/machine/CurrentMachine.h"
#include "Platform/power/AggregateBattery.h"
#include "Platform/power/PowerManager.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <thread>

namespace Platform::Power {
namespace {

class AggregateBatteryTest : public Platform::Testing::PlatformTest {};

TEST_F(AggregateBatteryTest, MachineGivesTheStartValuesAbsentOnesIncluded)
{
    ASSERT_TRUE(UpdateCurrentMachine([](SimulatedMachine& machine) {
        machine.power.supply = "NotPresent";
        machine.power.battery = {"Discharging", 57000, 50000, std::nullopt, -9000};
    }));
    ResetPowerForTest(); // as a new process would: it reads the machine first
    ResetCurrentMachine();
    EXPECT_EQ(GetPowerSupplyStatus(), PowerSupplyStatus::NotPresent);
    const auto report = GetAggregateBatteryReport();
    EXPECT_EQ(report.Status, BatteryStatus::Discharging);
    EXPECT_EQ(report.FullChargeCapacityInMilliwattHours, 50000);
    // The missing capacity stays missing: it is not replaced by a default or by zero.
    EXPECT_EQ(report.RemainingCapacityInMilliwattHours, std::nullopt);
    EXPECT_EQ(report.ChargeRateInMilliwatts, -9000);
}

TEST_F(AggregateBatteryTest, MachineFileWithAnUnknownStatusIsNoMachine)
{
    EXPECT_THROW(MachinePowerFromJson(nlohmann::json{{"supply", "Solar"}}), std::invalid_argument);
    EXPECT_THROW(MachinePowerFromJson(nlohmann::json{{"battery", {{"remainingCapacityMwh", "lots"}}}}),
                 std::invalid_argument);
    // Zero is a value and not an absence, so it is kept, while a field left out takes the default
    // of MachineBattery.
    const auto power = MachinePowerFromJson(nlohmann::json{{"battery", {{"fullChargeCapacityMwh", 0}}}});
    EXPECT_EQ(power.battery.fullChargeCapacityMwh, 0);
    EXPECT_EQ(power.battery.remainingCapacityMwh, MachineBattery{}.remainingCapacityMwh);
}

TEST_F(AggregateBatteryTest, SetReportRaisesUpdatedOnAWorker)
{
    const auto caller = std::this_thread::get_id();
    std::thread::id raisedOn;
    int raised = 0;
    auto token = AddAggregateBatteryReportUpdated([&] {
        raisedOn = std::this_thread::get_id();
        ++raised;
    });
    BatteryReport report;
    report.Status = BatteryStatus::Charging;
    report.FullChargeCapacityInMilliwattHours = 50000;
    report.RemainingCapacityInMilliwattHours = 25250;
    SetAggregateBatteryReportForTest(report);
    // Read without a lock right after the setter returns, so the setter has to wait for its
    // handlers.
    EXPECT_EQ(raised, 1);
    EXPECT_NE(raisedOn, caller);
    EXPECT_EQ(GetAggregateBatteryReport(), report);
    token.Reset();
    SetAggregateBatteryReportForTest({});
    EXPECT_EQ(raised, 1);
}

} // namespace
} // namespace Platform::Power
