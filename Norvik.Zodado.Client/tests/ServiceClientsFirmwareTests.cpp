/*
 * Runs several service clients and firmware commands from end to end against the simulated machine
 * that the shared fixture provides. The tests mostly change a setting or raise an event and then
 * read it back through the same client, so both directions are covered. Steps within a test build
 * on each other's state and must keep their order. One test makes the service unreachable to check
 * how a failed connection is reported.
 */
#include "Norvik.Zodado.Client/ampora/AmporaHelper.h"
#include "Norvik.Zodado.Client/customtrigger/CustomTriggerHelper.h"
#include "Norvik.Zodado.Client/krel/Diagnostics.h"
#include "Norvik.Zodado.Client/krel/HotKeys.h"
#include "Norvik.Zodado.Client/krel/Platform.h"
#include "Norvik.Zodado.Client/krel/PrivacyPanel.h"
#include "Norvik.Zodado.Client/krel/SmartAdapter.h"
#include "Norvik.Zodado.Client/tests/KrelTestSupport.h"

#include <gtest/gtest.h>

namespace Norvik::Zodado::Client::SDKs {
namespace {

using Testing::ClientFailure;

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class ServiceClientsFirmwareTests : public Testing::KrelFirmwareTest {};

TEST_F(ServiceClientsFirmwareTests, OledPowerSaverSwitchesAndReadsBack)
{
    using AmporaSDK::AmporaHelper;
    EXPECT_EQ(AmporaHelper::GetIfSystemSupportsOled().get(), "true");
    // The switch calls answer with the text "true" for success, while the registry read gives the
    // state itself as "1" or "0". That is why switching off also expects "true".
    EXPECT_EQ(AmporaHelper::EnableEd().get(), "true");
    EXPECT_EQ(AmporaHelper::GetOledFromRegistry().get(), "1");
    EXPECT_EQ(AmporaHelper::DisableEd().get(), "true");
    EXPECT_EQ(AmporaHelper::GetOledFromRegistry().get(), "0");
    EXPECT_TRUE(AmporaHelper::SetElp(true).get());
}

TEST_F(ServiceClientsFirmwareTests, OledSwitchOfAnUnreachableServiceFails)
{
    // The open status has to be set before the call, so that connecting is what fails.
    service.Knobs().SetOpenStatus(std::string(Testing::kSysInfo), 5);
    auto enable = AmporaSDK::AmporaHelper::EnableEd();
    const auto e = ClientFailure(enable);
    EXPECT_EQ(e.HResult(), 5);
    EXPECT_EQ(e.Message(), "failed to connect with result: 5");
    // The command could not reach the service, so the simulated display setting must still be off.
    EXPECT_FALSE(service.Oled().OledOn());
}

// Follows one trigger from start to stop. Each step depends on the one before, since queries work
// only while the trigger id is started.
TEST_F(ServiceClientsFirmwareTests, CustomTriggerHearsTheFirmwaresEvents)
{
    using CustomTriggerSDK::CustomTriggerHelper;
    EXPECT_EQ(CustomTriggerHelper::StartBiosEventCustomTriggerAsync("battery", 24).get(), 0);
    // Starting an id that is already started does not throw; it reports 1 instead of 0.
    EXPECT_EQ(CustomTriggerHelper::StartBiosEventCustomTriggerAsync("battery", 24).get(), 1);
    // Event 24 is the one the trigger was started for; 42 is the data that the query below must
    // return.
    service.Events().Raise(24, 42);
    EXPECT_EQ(CustomTriggerHelper::QueryBiosEventIdAsync("battery").get(), 24u);
    EXPECT_EQ(CustomTriggerHelper::QueryBiosEventDataAsync("battery").get(), 42u);
    EXPECT_EQ(CustomTriggerHelper::RaiseCustomEventTriggerAsync("battery").get(), 0u);
    // After one firmware event and one custom raise, "raised" stands at 1, not 2.
    EXPECT_EQ(CustomTriggerHelper::GetTriggerIdInformationAsync("battery").get().at("raised"), 1);
    EXPECT_EQ(CustomTriggerHelper::StopBiosEventCustomTriggerAsync("battery").get(), 0);
    // Stopping forgets the id, so a later query fails as if it had never been started.
    auto gone = CustomTriggerHelper::QueryBiosEventIdAsync("battery");
    EXPECT_EQ(ClientFailure(gone).Message(), "Specified trigger id has not started custom trigger error");
}

TEST_F(ServiceClientsFirmwareTests, PlatformCommandsOfTheDefaultMachine)
{
    KrelSDK::Commands::Platform platform;
    std::optional<std::string> manufacturer;
    // These commands return success and fill an argument, so the value is examined only once the
    // call is known to have succeeded.
    ASSERT_TRUE(platform.GetManufacturer(manufacturer));
    EXPECT_TRUE(manufacturer.has_value());
    KrelSDK::Commands::USBTypeCInfo info;
    ASSERT_TRUE(platform.GetUSBCConfiguration(info));
    EXPECT_EQ(info.NumberOfPorts, 2);
    EXPECT_TRUE(info.ThunderboltSupport);
    EXPECT_EQ(info.MaxDownstreamPower, 500);

    std::string date;
    ASSERT_TRUE(KrelSDK::Commands::Diagnostics().GetWarranty(date));
    EXPECT_EQ(date, "12/31/2027");
    // Each call uses a fresh Diagnostics object, so the new date can only come back from the
    // machine, not from a member of the object.
    ASSERT_TRUE(KrelSDK::Commands::Diagnostics().SetWarranty("6/30/2029"));
    ASSERT_TRUE(KrelSDK::Commands::Diagnostics().GetWarranty(date));
    EXPECT_EQ(date, "6/30/2029");

    KrelSDK::Commands::HotKeys hotKeys;
    ASSERT_TRUE(hotKeys.SetSingleScanCode(0x3B));
    std::uint64_t word = 0;
    ASSERT_TRUE(hotKeys.GetSingleScanCode(word));
    EXPECT_EQ(word, 0x3Bu);
    // The variable still holds 0x3B from the scan code, so reading 1 proves that this call wrote
    // it.
    ASSERT_TRUE(KrelSDK::Commands::SmartAdapter().GetStatus(word));
    EXPECT_EQ(word, 1u);

    // Starts as true so that the expected false must have been written by the call.
    bool panel = true;
    ASSERT_TRUE(KrelSDK::Commands::PrivacyPanel().GetSupported(panel));
    EXPECT_FALSE(panel); // the default feature byte has no "j4"
}

} // namespace
} // namespace Norvik::Zodado::Client::SDKs
