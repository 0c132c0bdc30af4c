/*
 * Runs PowerControl against a simulated service whose firmware keeps state, so a value written by
 * a setter travels through the service into the firmware and comes back through the getter. Where
 * the round trip alone would not prove enough, the tests also look at the request the service
 * received or at the firmware's own write log and settings. Steps inside a test build on the state
 * left by earlier ones, so their order matters.
 */
#include "Norvik.Zodado.Client/krel/PowerControl.h"
#include "Norvik.Zodado.Client/tests/KrelTestSupport.h"

#include <gtest/gtest.h>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands {
namespace {

using Testing::Bytes;
using Testing::IntelligentInput;
using Testing::PeakShiftInput;

// Against the simulated firmware.
class PowerControlFirmwareTests : public Testing::KrelFirmwareTest {
protected:
    PowerControl power;
};

TEST_F(PowerControlFirmwareTests, SwitchThresholdRoundTrips)
{
    ASSERT_TRUE(power.SetBatterySwitchThreshold(80));
    // The threshold goes out as a four-byte little-endian value: 80 is 0x50, so the payload is 50
    // 00 00 00, the same bytes the write log shows below.
    EXPECT_TRUE(Received("WMIService", 2,
                         R"({"command":2,"commandType":56,"inputDataSize":4,"inputData":"UAAAAA==","returnDataSize":0})"));
    std::int32_t threshold = 0;
    ASSERT_TRUE(power.GetBatterySwitchThreshold(threshold));
    EXPECT_EQ(threshold, 80);
    // A second, different value proves that the getter reads the firmware again and does not
    // repeat the first answer.
    ASSERT_TRUE(power.SetBatterySwitchThreshold(95));
    ASSERT_TRUE(power.GetBatterySwitchThreshold(threshold));
    EXPECT_EQ(threshold, 95);
    // The log is in write order, so its front is the write of 80, although 95 is the current
    // value.
    const auto writes = service.Firmware().Writes();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.front().commandType, 56);
    EXPECT_EQ(writes.front().input, (Bytes{0x50, 0, 0, 0}));
}

TEST_F(PowerControlFirmwareTests, PeakShiftScheduleRoundTrips)
{
    // The days are out of order and "7:5" is unpadded on purpose; the setter has to accept both.
    const std::string document = PeakShiftInput(
        "<Saturday><Timespan><Start>10:00</Start><Stop>12:30</Stop></Timespan></Saturday>"
        "<Monday><Timespan><Start>7:5</Start><Stop>23:59</Stop></Timespan></Monday>");
    ASSERT_TRUE(power.SetPeakShift(document));
    std::string read;
    ASSERT_TRUE(power.GetPeakShift(read));
    // The reply is rebuilt from the stored bytes, not echoed: days run from Sunday to Saturday,
    // "7:5" returns as "07:05", and a day without a span appears as an empty Timespan.
    EXPECT_EQ(read,
              R"(<?xml version="1.0" encoding="UTF-8"?><GetPeakShiftTimesOutput xmlns="schemas-norvik-com.krel">)"
              R"(<Output xmlns=""><Data><Sunday><Timespan/></Sunday>)"
              "<Monday><Timespan><Start>07:05</Start><Stop>23:59</Stop></Timespan></Monday>"
              "<Tuesday><Timespan/></Tuesday><Wednesday><Timespan/></Wednesday><Thursday><Timespan/></Thursday>"
              "<Friday><Timespan/></Friday>"
              "<Saturday><Timespan><Start>10:00</Start><Stop>12:30</Stop></Timespan></Saturday>"
              "</Data></Output></GetPeakShiftTimesOutput>");
}

TEST_F(PowerControlFirmwareTests, MalformedScheduleLeavesTheFirmwareSchedule)
{
    const std::string good =
        PeakShiftInput("<Monday><Timespan><Start>08:00</Start><Stop>09:00</Stop></Timespan></Monday>");
    ASSERT_TRUE(power.SetPeakShift(good));
    std::string before;
    ASSERT_TRUE(power.GetPeakShift(before));
    // Comparing the number of writes shows that a bad document is stopped before it reaches the
    // firmware. Comparing the schedule alone would miss a write that happened to store the same
    // bytes.
    const auto writes = service.Firmware().Writes().size();

    // The start is valid, but hour 24 in the stop is enough to refuse the whole document. The next
    // call fails on unclosed elements.
    EXPECT_FALSE(power.SetPeakShift(
        PeakShiftInput("<Monday><Timespan><Start>08:00</Start><Stop>24:00</Stop></Timespan></Monday>")));
    EXPECT_FALSE(power.SetPeakShift("<SetPeakShiftTimesInput><Input>"));
    EXPECT_EQ(service.Firmware().Writes().size(), writes);
    std::string after;
    ASSERT_TRUE(power.GetPeakShift(after));
    EXPECT_EQ(after, before);
}

TEST_F(PowerControlFirmwareTests, IntelligentWeeksRoundTrip)
{
    // Each day has two independent spans. Wednesday fills only the second, which must come back as
    // Start2 and Stop2 and not move into the first.
    const std::string week =
        "<Sunday><Timespan><Start1>01:00</Start1><Stop1>02:00</Stop1><Start2>22:15</Start2><Stop2>23:45</Stop2>"
        "</Timespan></Sunday>"
        "<Wednesday><Timespan><Start2>13:00</Start2><Stop2>14:00</Stop2></Timespan></Wednesday>";
    const std::string expectedDays =
        "<Sunday><Timespan><Start1>01:00</Start1><Stop1>02:00</Stop1><Start2>22:15</Start2><Stop2>23:45</Stop2>"
        "</Timespan></Sunday><Monday><Timespan/></Monday><Tuesday><Timespan/></Tuesday>"
        "<Wednesday><Timespan><Start2>13:00</Start2><Stop2>14:00</Stop2></Timespan></Wednesday>"
        "<Thursday><Timespan/></Thursday><Friday><Timespan/></Friday><Saturday><Timespan/></Saturday>";

    // The request root for charging is SetIntelligentSchedulerTimesInput, while the reply root is
    // GetIntelligentChargeSchedulerOutput; the two names do not mirror each other as the hibernate
    // pair does.
    ASSERT_TRUE(power.SetIntelligentChargeScheduler(IntelligentInput("SetIntelligentSchedulerTimesInput", week)));
    std::string charge;
    ASSERT_TRUE(power.GetIntelligentChargeScheduler(charge));
    EXPECT_EQ(charge, R"(<?xml version="1.0" encoding="UTF-8"?><GetIntelligentChargeSchedulerOutput )"
                      R"(xmlns="schemas-norvik-com.krel"><Output xmlns=""><Data>)" +
                          expectedDays + "</Data></Output></GetIntelligentChargeSchedulerOutput>");

    ASSERT_TRUE(power.SetIntelligentHibernateTimes(IntelligentInput("SetIntelligentHibernateTimesInput", week)));
    std::string hibernate;
    ASSERT_TRUE(power.GetIntelligentHibernateTimes(hibernate));
    EXPECT_EQ(hibernate, R"(<?xml version="1.0" encoding="UTF-8"?><GetIntelligentHibernateTimesOutput )"
                         R"(xmlns="schemas-norvik-com.krel"><Output xmlns=""><Data>)" +
                             expectedDays + "</Data></Output></GetIntelligentHibernateTimesOutput>");

    // The two schedules are kept apart.
    ASSERT_TRUE(power.SetIntelligentChargeScheduler(IntelligentInput("SetIntelligentSchedulerTimesInput", "")));
    ASSERT_TRUE(power.GetIntelligentHibernateTimes(hibernate));
    // 22:15 is Sunday's second start, last written through the hibernate setter. The charge write
    // just before carried no days and must not have touched it.
    EXPECT_NE(hibernate.find("22:15"), std::string::npos);
}

TEST_F(PowerControlFirmwareTests, DeviceModeRoundTrips)
{
    // The mode is written as a number but read as decimal text. Each value differs from the one
    // before, so a write that had no effect would fail the comparison.
    for (const std::int32_t mode : {2, 1, 3}) {
        ASSERT_TRUE(power.SetDeviceMode(mode));
        std::string read;
        ASSERT_TRUE(power.GetDeviceMode(read));
        EXPECT_EQ(read, std::to_string(mode));
    }
}

TEST_F(PowerControlFirmwareTests, ChargingInformationRoundTrips)
{
    // The Command part flags which values of the Data part to apply; here all three are flagged.
    const std::string request = "<SetBatteryChargeInfoInput><Input><Command><SetMaxCapacity>True</SetMaxCapacity>"
                                "<SetMinCapacity>True</SetMinCapacity><SetFastCharge>True</SetFastCharge></Command>"
                                "<Data><MaxCapacity>80</MaxCapacity><MinCapacity>150</MinCapacity>"
                                "<FastCharge>1</FastCharge></Data></Input></SetBatteryChargeInfoInput>";
    ASSERT_TRUE(power.SetBatteryChargeInfo(request));
    std::string info;
    ASSERT_TRUE(power.GetBatteryChargeInfo(info));
    // The minimum of 150 is above the range and is read back as 100, while 80 passes unchanged.
    // Fast charge goes in as 1 and comes out as the word Enabled.
    EXPECT_NE(info.find("<Data><MaxCapacity>80</MaxCapacity><MinCapacity>100</MinCapacity>"
                        "<FastCharge>Enabled</FastCharge></Data>"),
              std::string::npos)
        << info;

    // Only the flagged values change.
    ASSERT_TRUE(power.SetBatteryChargeInfo("<R><Input><Command><SetFastCharge>True</SetFastCharge></Command>"
                                           "<Data><MaxCapacity>50</MaxCapacity><FastCharge>0</FastCharge></Data>"
                                           "</Input></R>"));
    ASSERT_TRUE(power.GetBatteryChargeInfo(info));
    // The second request also carries a maximum of 50 but does not flag it, so 80 stays and only
    // fast charge changes. Its root is just R, so the setter does not depend on the root's name.
    EXPECT_NE(info.find("<MaxCapacity>80</MaxCapacity><MinCapacity>100</MinCapacity><FastCharge>Disabled</FastCharge>"),
              std::string::npos)
        << info;
}

TEST_F(PowerControlFirmwareTests, BatteryInformationOfTheFirstBattery)
{
    std::string info;
    ASSERT_TRUE(power.GetBatteryInfo(0, info));
    EXPECT_NE(info.find("<GetBatteryInfoOutput xmlns=\"schemas-norvik-com.krel\">"), std::string::npos);
    EXPECT_NE(info.find("<CycleCount>"), std::string::npos);
    // Fetches the record from the firmware directly, without the client, to check its size. The
    // result may be empty, hence the assertion before it is dereferenced.
    const auto data = service.Firmware().BiosWmiBuffer(Simulators::Service::kBiosWmiRead,
                                                       Simulators::Service::FirmwareCommandType::BatteryInformation);
    ASSERT_TRUE(data);
    EXPECT_GE(data->size(), 90u);
}

TEST_F(PowerControlFirmwareTests, HealthManagerReadAndSetThroughTheBiosSetting)
{
    std::string value;
    ASSERT_TRUE(power.GetBatteryChargeControl(value));
    EXPECT_EQ(value, "Let Norvik manage my battery charging");
    ASSERT_TRUE(power.SetBatteryChargeControl("Maximize my battery health"));
    ASSERT_TRUE(power.GetBatteryChargeControl(value));
    EXPECT_EQ(value, "Maximize my battery health");
    // Looks at the firmware's own setting, which shows that the client wrote under the right name
    // and did not merely agree with itself.
    EXPECT_EQ(service.Firmware().SettingValue("Battery Health Manager"), "Maximize my battery health");
    // A value the setting does not offer is refused by the firmware.
    EXPECT_FALSE(power.SetBatteryChargeControl("Charge to the moon"));
    // The refused text must leave the earlier choice in place.
    ASSERT_TRUE(power.GetBatteryChargeControl(value));
    EXPECT_EQ(value, "Maximize my battery health");
}

TEST_F(PowerControlFirmwareTests, NamedSettingsOfTheDefaultFirmware)
{
    // Each flag starts as the opposite of the first value expected for it, so a getter that
    // answers true without writing its output is caught.
    bool fast = true, powerControl = false, password = true, boardPresent = false, r4 = false, pc2 = false;
    std::string board, featureByte;
    ASSERT_TRUE(power.GetFastCharge(fast));
    EXPECT_FALSE(fast);
    // Fast charge is off by default, so turning it on makes the second read differ from the first.
    ASSERT_TRUE(power.SetFastCharge(true));
    ASSERT_TRUE(power.GetFastCharge(fast));
    EXPECT_TRUE(fast);
    ASSERT_TRUE(power.GetPowerControlEnabled(powerControl));
    EXPECT_TRUE(powerControl);
    ASSERT_TRUE(power.GetPasswordEnabled(password));
    EXPECT_FALSE(password);
    ASSERT_TRUE(power.GetSystemBoardId(boardPresent, board));
    EXPECT_TRUE(boardPresent);
    EXPECT_EQ(board, "7D4B");
    ASSERT_TRUE(power.GetKOVASystemControlFeatureByteSupport(r4, featureByte));
    EXPECT_TRUE(r4);
    // This getter only ever raises its flag, as PowerControlTests shows, so the variable has to
    // start as false for the answer to mean anything.
    ASSERT_TRUE(power.GetPowerControl2Supported(pc2));
    EXPECT_TRUE(pc2);
    EXPECT_TRUE(power.IsCustomCapabilityAvailable());
}

} // namespace
} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands
