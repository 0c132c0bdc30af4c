/*
 * Checks the default supply status and battery device count, the test overrides for them, and that
 * a reset brings the defaults back.
 */
#include "Platform/power/BatteryDevices.h"
#include "Platform/power/PowerManager.h"

#include <gtest/gtest.h>

namespace {

using namespace Platform::Power;

class PowerTest : public ::testing::Test {
protected:
    // The overrides outlive the test object, so each test clears them for the next one.
    void TearDown() override { ResetPowerForTest(); }
};

TEST_F(PowerTest, SupplyStatusIsAdequateUntilChanged)
{
    EXPECT_EQ(GetPowerSupplyStatus(), PowerSupplyStatus::Adequate);
    SetPowerSupplyStatusForTest(PowerSupplyStatus::NotPresent);
    EXPECT_EQ(GetPowerSupplyStatus(), PowerSupplyStatus::NotPresent);
    ResetPowerForTest();
    EXPECT_EQ(GetPowerSupplyStatus(), PowerSupplyStatus::Adequate);
}

TEST_F(PowerTest, BatteryDeviceCountAndItsFailure)
{
    EXPECT_EQ(FindBatteryDeviceCountAsync().get(), 1u);
    SetBatteryDeviceCountForTest(2);
    EXPECT_EQ(FindBatteryDeviceCountAsync().get(), 2u);

    SetBatteryDeviceEnumerationFailsForTest(true);
    // The call itself still returns a future; the failure comes out of get().
    auto failed = FindBatteryDeviceCountAsync();
    EXPECT_THROW(failed.get(), DeviceEnumerationError);

    // Clears both the count of 2 and the failure switch.
    ResetPowerForTest();
    EXPECT_EQ(FindBatteryDeviceCountAsync().get(), 1u);
}

} // namespace
