/*
 * Exercises the simulated firmware: which features can be read or written, how writes change them,
 * and what is kept over a restart. Read and Write call FirmwareState directly, while tests about
 * settings and the store also go through service commands. FirmwareStore ties a state to a file:
 * Attach first loads what is there, and later changes are saved without a further call, so a store
 * has to be attached before the change it should keep. A restart is played by building a new state
 * or service and restoring into it.
 */
#include "Platform/core/Base64.h"
#include "Platform/files/FileSystem.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/service/FirmwareStore.h"
#include "Simulators/service/WmiServiceModule.h"
#include "ServiceTestSupport.h"

#include <gtest/gtest.h>

namespace Simulators::Service {
namespace {

using namespace Simulators::Service::Testing;
namespace Type = FirmwareCommandType;

// A failed read is recorded but does not end the test, and the data is returned anyway. The size
// is the return size asked for: tests that compare with four bytes pass 4, since a longer buffer
// would not compare equal.
Bytes Read(FirmwareState& firmware, std::int32_t type, Bytes input = {}, std::int32_t size = 128)
{
    auto result = firmware.ExecuteBiosWmiCommand(kBiosWmiRead, type, input, size);
    EXPECT_EQ(result.returnCode, kReturnCodeSuccess) << type;
    return result.returnData;
}

// Returns the code unchecked, unlike Read, so that tests can expect refusals as well as successes.
std::int32_t Write(FirmwareState& firmware, std::int32_t type, const Bytes& input)
{
    return firmware.ExecuteBiosWmiCommand(kBiosWmiWrite, type, input, 0).returnCode;
}

class FirmwareModelTest : public Platform::Testing::PlatformTest {
protected:
    // googletest builds the fixture anew for each test, so changes made here never reach another
    // test.
    FirmwareState firmware = FirmwareState::Default();
};

TEST_F(FirmwareModelTest, DefaultMachineAnswersEveryFeatureOfTheCommands)
{
    for (std::int32_t type :
         {Type::BatteryInformation, Type::SingleScanCode, Type::LastHotKey, Type::FeatureSupport,
          Type::SmartAdapterStatus, Type::WarrantyDate, Type::BatteryChargeControl, Type::BatteryChargeControlOverride,
          Type::PeakShift, Type::BatterySwitchThreshold, Type::PrivacyPanel, Type::ChargingInformation,
          Type::IntelligentChargingWeek, Type::DeviceMode, Type::IntelligentHibernateWeek}) {
        Read(firmware, type);
    }
    // The ports answer to a command of their own instead of the read command, which keeps them out
    // of the loop above.
    EXPECT_EQ(firmware.ExecuteBiosWmiCommand(kBiosWmiUsbTypeC, Type::UsbTypeCPorts, {}, 128).returnCode,
              kReturnCodeSuccess);

    const Bytes battery = Read(firmware, Type::BatteryInformation, {0});
    // The end iterator is exclusive, so these are the four bytes at 86 to 89.
    EXPECT_EQ(std::string(battery.begin() + 86, battery.begin() + 90), "LION");
    // Low byte first: 5700 is 0x1644, so byte 0 is 0x44 (68) and byte 1 is 0x16 (22), and 22 * 256
    // + 68 gives 5700.
    EXPECT_EQ(battery[0] | battery[1] << 8, 5700); // design capacity
    const Bytes features = Read(firmware, Type::FeatureSupport);
    // The masks check one bit and leave the others free, whereas byte 4 below has to match as a
    // whole.
    EXPECT_EQ(features[1] & 0x10, 0x10);
    EXPECT_EQ(features[3] & 0x01, 0x01);
    EXPECT_EQ(features[4], 0xE0);
    EXPECT_EQ(firmware.SettingValue("System Board ID"), "7D4B");
}

TEST_F(FirmwareModelTest, ReadOnlyFeaturesRefuseWrites)
{
    for (std::int32_t type :
         {Type::BatteryInformation, Type::LastHotKey, Type::FeatureSupport, Type::SmartAdapterStatus}) {
        const Bytes before = Read(firmware, type);
        // The input is full-sized and not zero, so a write that slipped through would show in the
        // second read. Refused writes are not recorded in Writes() either.
        EXPECT_EQ(Write(firmware, type, Bytes(128, 0x55)), kReturnCodeNotSupported) << type;
        EXPECT_EQ(Read(firmware, type), before) << type;
    }
    EXPECT_TRUE(firmware.Writes().empty());
}

TEST_F(FirmwareModelTest, BatteryIndexSelectsTheBattery)
{
    // Index 1 is unsupported until SetBatteryInfo supplies a buffer for it; after that each index
    // returns its own data and battery 0 is not overwritten.
    EXPECT_EQ(firmware.ExecuteBiosWmiCommand(kBiosWmiRead, Type::BatteryInformation, Bytes{1}, 128).returnCode,
              kReturnCodeNotSupported);
    firmware.SetBatteryInfo(1, Bytes(128, 0x11));
    EXPECT_EQ(Read(firmware, Type::BatteryInformation, {1}), Bytes(128, 0x11));
    EXPECT_NE(Read(firmware, Type::BatteryInformation, {0}), Bytes(128, 0x11));
}

TEST_F(FirmwareModelTest, ChargingInformationTakesOnlyFlaggedValues)
{
    // Byte 0 holds flags for the three values after it: 0x01 takes byte 1, 0x02 byte 2 and 0x04
    // byte 3. Here 0x05 takes 80 and 1 but ignores the 50, so the middle value stays at 20. The
    // read has no flag byte, so its values start at index 0.
    EXPECT_EQ(Write(firmware, Type::ChargingInformation, Bytes{0x01 | 0x04, 80, 50, 1}), kReturnCodeSuccess);
    EXPECT_EQ(Read(firmware, Type::ChargingInformation, {}, 4), (Bytes{80, 20, 1, 0}));
    // Only 0x02 is set, so 40 replaces 20 and the zeros beside it are ignored, which leaves 80,
    // 40, 1.
    EXPECT_EQ(Write(firmware, Type::ChargingInformation, Bytes{0x02, 0, 40, 0}), kReturnCodeSuccess);
    EXPECT_EQ(Read(firmware, Type::ChargingInformation, {}, 4), (Bytes{80, 40, 1, 0}));
    // The flags announce three values but none follow, so the short input is refused.
    EXPECT_EQ(Write(firmware, Type::ChargingInformation, Bytes{0x07}), kReturnCodeNotSupported);
}

TEST_F(FirmwareModelTest, PrivacyPanelKeepsStateAndStepsVisibility)
{
    std::vector<std::pair<std::int32_t, std::uint64_t>> events;
    firmware.SetEventSink([&](std::int32_t id, std::uint64_t data) { events.emplace_back(id, data); });
    // Byte 0 sets the state and byte 1 the visibility. In the next write the 0 in byte 0 leaves
    // the state at 254, and the 254 in byte 1 is a step down, not a level, which ends at 99.
    EXPECT_EQ(Write(firmware, Type::PrivacyPanel, Bytes{254, 0, 0, 0}), kReturnCodeSuccess);
    // State kept, visibility down.
    EXPECT_EQ(Write(firmware, Type::PrivacyPanel, Bytes{0, 254, 0, 0}), kReturnCodeSuccess);
    EXPECT_EQ(Read(firmware, Type::PrivacyPanel, {}, 4), (Bytes{254, 99, 0, 0}));
    ASSERT_EQ(events.size(), 2u);
    // Each write raised one event. Its data packs the state into the low byte and the visibility
    // into the next: 254 + 99 * 256 = 25598.
    EXPECT_EQ(events[1], (std::pair<std::int32_t, std::uint64_t>{20, 254 | 99 << 8}));
}

TEST_F(FirmwareModelTest, SavedStateRestoresBuffersAndSettingsButNoPassword)
{
    Write(firmware, Type::BatterySwitchThreshold, Bytes{60, 0, 0, 0});
    firmware.SetBiosSetting("Fast Charge", "Enable", "");
    firmware.SetPassword("Setup Password", "secret");
    const auto saved = firmware.SavedState();
    // The whole dump is searched, so the password may not turn up under any key.
    EXPECT_EQ(saved.dump().find("secret"), std::string::npos);

    FirmwareState restarted = FirmwareState::Default();
    ASSERT_TRUE(restarted.RestoreSavedState(saved));
    EXPECT_EQ(Read(restarted, Type::BatterySwitchThreshold, {}, 4), (Bytes{60, 0, 0, 0}));
    EXPECT_EQ(restarted.SettingValue("Fast Charge"), "Enable");

    auto bad = saved;
    // One buffer that is no Base64 fails the restore as a whole, as does a document that is an
    // array. Neither changes the state: the threshold is still the default 0x50 (80), not the
    // saved 60.
    bad["buffers"]["1:56"] = "not*base64";
    FirmwareState untouched = FirmwareState::Default();
    EXPECT_FALSE(untouched.RestoreSavedState(bad));
    EXPECT_FALSE(untouched.RestoreSavedState(nlohmann::json::array()));
    EXPECT_EQ(Read(untouched, Type::BatterySwitchThreshold, {}, 4), (Bytes{0x50, 0, 0, 0}));

    auto foreign = saved;
    foreign["settings"]["Fast Charge"] = "Turbo"; // not a possible value
    // An impossible setting value is milder than a bad buffer: the restore succeeds and just that
    // setting keeps its default.
    ASSERT_TRUE(untouched.RestoreSavedState(foreign));
    EXPECT_EQ(untouched.SettingValue("Fast Charge"), "Disable");
}

TEST_F(FirmwareModelTest, ARefusedSettingAnswersItsCodeAndKeepsItsValueUntilAllowed)
{
    SimulatedService service;
    int changes = 0;
    service.Firmware().SetChangeObserver([&] { ++changes; });
    const std::string maximize =
        R"({"name":"Battery Health Manager","value":"Maximize my battery health","password":""})";
    const auto before = service.Firmware().SettingValue("Battery Health Manager");
    // The lower-case name still hits the setting, so names are matched without regard to case. The
    // code 7 becomes the result of the command.
    service.Firmware().RefuseSetting("battery health manager", 7);
    EXPECT_EQ(Result(Call(service, kWmiServiceModule, 64, maximize)), 7);
    EXPECT_EQ(service.Firmware().SettingValue("Battery Health Manager"), before);
    // A refused setting must not be reported as a change.
    EXPECT_EQ(changes, 0);
    // Other settings are taken.
    EXPECT_EQ(Result(Call(service, kWmiServiceModule, 64, R"({"name":"Fast Charge","value":"Enable","password":""})")), 0);
    // 0 is the result of an accepted setting, so it can't serve as a refusal code.
    EXPECT_THROW(service.Firmware().RefuseSetting("Fast Charge", 0), std::invalid_argument);

    service.Firmware().AllowSetting("Battery Health Manager");
    EXPECT_EQ(Result(Call(service, kWmiServiceModule, 64, maximize)), 0);
    EXPECT_EQ(service.Firmware().SettingValue("Battery Health Manager"), "Maximize my battery health");
}

TEST_F(FirmwareModelTest, StoreKeepsTheFirmwareAcrossARestart)
{
    const auto path = FirmwareStore::DefaultPath();
    {
        SimulatedService service;
        FirmwareStore store(path);
        // Attach answers whether a saved state was loaded: false here, as there is no file yet. It
        // writes the file at once all the same, before any change is made.
        EXPECT_FALSE(store.Attach(service.Firmware()));
        ASSERT_TRUE(Platform::ReadWholeFile(path));
        // The input is the four bytes that the second service reads back below as 60, 0, 0, 0.
        Call(service, kWmiServiceModule, 2,
             R"({"command":2,"commandType":56,"inputDataSize":4,"inputData":"PAAAAA==","returnDataSize":0})");
        Call(service, kWmiServiceModule, 64, R"({"name":"Battery Health Manager","value":"Maximize my battery health","password":""})");
    }
    // The first service and store are gone at the end of the scope, so the values below can come
    // only from the file.
    SimulatedService service;
    FirmwareStore store(path);
    EXPECT_TRUE(store.Attach(service.Firmware()));
    EXPECT_EQ(Read(service.Firmware(), Type::BatterySwitchThreshold, {}, 4), (Bytes{60, 0, 0, 0}));
    EXPECT_EQ(service.Firmware().SettingValue("Battery Health Manager"), "Maximize my battery health");
}

TEST_F(FirmwareModelTest, FailedWriteLeavesTheLastFile)
{
    const auto path = FirmwareStore::DefaultPath();
    FirmwareStore store(path);
    store.Attach(firmware);
    const auto before = Platform::ReadWholeFile(path);
    // The switch is a free function and not tied to this store, so it has to be turned off again;
    // the WriteFileAtomic below needs it off to succeed.
    Platform::SetAtomicWriteFaultForTest(true);
    Write(firmware, Type::BatterySwitchThreshold, Bytes{60, 0, 0, 0});
    Platform::SetAtomicWriteFaultForTest(false);
    EXPECT_EQ(Platform::ReadWholeFile(path), before);

    // A file that can't be parsed counts as nothing to load: Attach returns false and the firmware
    // stays at its defaults.
    ASSERT_TRUE(Platform::WriteFileAtomic(path, "{ not json"));
    FirmwareState fresh = FirmwareState::Default();
    FirmwareStore again(path);
    EXPECT_FALSE(again.Attach(fresh));
    EXPECT_EQ(Read(fresh, Type::BatterySwitchThreshold, {}, 4), (Bytes{0x50, 0, 0, 0}));
}

} // namespace
} // namespace Simulators::Service
