/*
 * Sends request messages through the AppServiceAccess singleton to a scripted firmware and checks
 * the reply text together with the local settings and AppState flags left behind. A test first
 * scripts the firmware with Answer, Refuse or SetBiosWmiBuffer, then sends, then compares; call
 * counts and recorded writes show whether the firmware was reached at all. Tests that send
 * messages with the capability present call OpenInProcessRoad before the first one. Because the
 * access object and AppState are shared, the order of steps within a test matters.
 */
#include "Norvik.AmporaClient/KRELAccess/ThresholdAccessor.h"
#include "Norvik.AmporaClient/tests/ShellTestSupport.h"
#include "Platform/winrt/CustomCapability.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Norvik::AmporaClient::Testing {
namespace {

// Command numbers that go with kBiosRead or kBiosWrite to pick the firmware call a test scripts,
// refuses or counts.
constexpr int kFeatureSupport = 13;
constexpr int kBatteryInformation = 7;
constexpr int kDeviceMode = 90;
constexpr int kOverride = 43;

Platform::ValueSet Get(const char* name) { return Texts({{"request", "getKrel"}, {"value", name}}); }
// The new value travels as text even when it is a number or a switch, which is what lets a test
// send "four" or "yes".
Platform::ValueSet Set(const char* name, const char* value)
{
    return Texts({{"request", "setKrel"}, {"value", name}, {"setvalue", value}});
}

class InProcessDispatchTest : public FirmwareShellTest {
protected:
    // Hands over the address of the caller's message. A temporary from Get or Set lives until the
    // end of the full expression, so it outlasts this synchronous call.
    KRELAccess::RequestReply Send(const Platform::ValueSet& message) { return AppServiceAccess::Instance().SendMessageBraxis(&message); }

    // The two buffers differ only in the top bit of byte 4, so a changed reply can come from
    // nothing else.
    void SetIhsBit(bool set)
    {
        Bytes features(128, 0);
        features[3] = 0x01;
        features[4] = set ? 0x80 : 0x00;
        service.Firmware().SetBiosWmiBuffer(kBiosRead, kFeatureSupport, features);
    }
};

TEST_F(InProcessDispatchTest, TheDeviceModeReadRecordsWhetherSystemControlWorks)
{
    OpenInProcessRoad();
    EXPECT_EQ(Send(Get("PowerControl.DeviceMode")).Response, "0");
    EXPECT_EQ(LocalText("SystemControl_Supported"), "true");
    // The setting is "true" at this point, so finding "false" below proves that a refused read
    // overwrites it and does not leave the old answer standing.
    Bios().Refuse(kBiosRead, kDeviceMode);
    EXPECT_EQ(Send(Get("PowerControl.DeviceMode")).Response, "");
    EXPECT_EQ(LocalText("SystemControl_Supported"), "false");
}

// The road is the process's own: no connection is needed, and a set answers
// with what the firmware reads back.
TEST_F(InProcessDispatchTest, TheInProcessRoadAnswersWithoutAConnection)
{
    OpenInProcessRoad();
    ASSERT_EQ(AppState::AppServiceConnection(), nullptr);
    auto& access = AppServiceAccess::Instance();
    EXPECT_EQ(access.ServiceGetKrel("PowerControl.BatterySwitchThreshold").get(), "80");
    const auto accessor = std::make_shared<KRELAccess::ThresholdAccessor>();
    // 40 differs from the 80 read above, so reading 40 at the end shows that the write reached the
    // firmware.
    accessor->BatteryThresholdValue = 40;
    // Waiting on the task here keeps the checks below from running before the write has finished.
    accessor->SetBatteryThreshold().get();
    EXPECT_EQ(accessor->BatteryThresholdValue.load(), 40);
    EXPECT_EQ(access.ServiceGetKrel("PowerControl.BatterySwitchThreshold").get(), "40");
}

TEST_F(InProcessDispatchTest, TheHibernateSupportQueryStoresTheBitItself)
{
    OpenInProcessRoad();
    // The reply and the stored setting spell the same bit differently: "True" goes to the caller,
    // "true" into the settings.
    struct Case {
        bool bit;
        const char* reply;
        const char* stored;
    };
    for (const Case& c : {Case{false, "False", "false"}, Case{true, "True", "true"}}) {
        SCOPED_TRACE(c.reply);
        SetIhsBit(c.bit);
        EXPECT_EQ(Send(Get("PowerControl.CheckKOVAIHS")).Response, c.reply);
        EXPECT_EQ(LocalText("IHS_Supported"), c.stored);
    }
    // The loop ended with the bit set and "true" stored, so the "false" expected below must come
    // from the refusal.
    Bios().Refuse(kBiosRead, kFeatureSupport);
    // The probe reads the same buffer: a refusal is still an answer of the service.
    EXPECT_EQ(Send(Get("PowerControl.CheckKOVAIHS")).Response, "");
    EXPECT_EQ(LocalText("IHS_Supported"), "false");
}

TEST_F(InProcessDispatchTest, AFailedWriteAnswersEmptyAndIsNotReadBack)
{
    OpenInProcessRoad();
    EXPECT_EQ(Send(Set("PowerControl.DeviceMode", "4")).Response, "4");
    // Counted after the successful set, whose own read-back is thereby included. Any further read
    // would have to come from the refused write.
    const int readsBefore = Bios().Calls(kBiosRead, kDeviceMode);
    Bios().Refuse(kBiosWrite, kDeviceMode);
    EXPECT_EQ(Send(Set("PowerControl.DeviceMode", "2")).Response, "");
    EXPECT_EQ(Bios().Calls(kBiosRead, kDeviceMode), readsBefore);
}

TEST_F(InProcessDispatchTest, WithoutTheCapabilityEveryRequestIsEmptyWithStatus1)
{
    Platform::WithholdCustomCapabilityForTest(true);
    // The result is dropped on purpose: the probe has to run while the capability is withheld,
    // before the access flag is checked.
    AppServiceAccess::Instance().IsBraxisAvailable();
    EXPECT_FALSE(AppState::IsBraxisAccess);
    for (const auto& message : {Get("PowerControl.PeakShift"), Set("PowerControl.DeviceMode", "2"),
                                Texts({{"request", "executeKrel"}, {"value", "Battery.Info"}})}) {
        // Cleared for each message, so the 1 expected below was set by this message and not by the
        // one before it.
        AppState::IsValidationFailure = 0;
        const auto reply = Send(message);
        EXPECT_EQ(reply.Response, "");
        EXPECT_TRUE(reply.IsCapabilityMissing);
        EXPECT_FALSE(reply.IsZuz);
        EXPECT_EQ(AppState::IsValidationFailure.load(), 1);
    }
    // The requests must end in the client: no line may have reached the service.
    EXPECT_EQ(ServiceLineCount(), 0u);
}

TEST_F(InProcessDispatchTest, TheChemistryNeedsTheWholeReply)
{
    OpenInProcessRoad();
    // The chemistry takes bytes 86 to 89. A reply of 89 bytes ends at index 88, one byte short,
    // and must be rejected as a whole instead of giving three letters.
    Bytes battery(89, 'A');
    Bios().Answer(kBiosRead, kBatteryInformation, BiosWmiReply(0, battery));
    EXPECT_EQ(Send(Get("PowerControl.BatteryChemistry")).Response, "");
    // A recognisable value shows that a failed call leaves the caller's string untouched.
    std::string chemistry = "kept";
    EXPECT_FALSE(AppServiceAccess::Instance().GetChemistry(0, chemistry));
    EXPECT_EQ(chemistry, "kept");

    battery.resize(128, 0);
    // Copies the four letters without the terminating zero, over three of the old 'A' bytes and
    // the first padding byte.
    for (std::size_t i = 0; i < 4; ++i) {
        battery[86 + i] = static_cast<std::uint8_t>("LION"[i]);
    }
    Bios().Answer(kBiosRead, kBatteryInformation, BiosWmiReply(0, battery));
    EXPECT_EQ(Send(Get("PowerControl.BatteryChemistry")).Response, "LION");

    // The scripted reply is still good, so the failure below comes from the access flag alone, and
    // the unchanged count shows it is checked before any read.
    AppState::IsBraxisAccess = false;
    const int reads = Bios().Calls(kBiosRead, kBatteryInformation);
    EXPECT_FALSE(AppServiceAccess::Instance().GetChemistry(0, chemistry));
    EXPECT_EQ(Bios().Calls(kBiosRead, kBatteryInformation), reads);
}

TEST_F(InProcessDispatchTest, NamesOutsideTheApplicationsTablesAnswerEmpty)
{
    OpenInProcessRoad();
    // An unlisted name gives an empty reply and no exception. "PowerControl.BatteryInfo" fails
    // here while "Battery.Info" succeeds below, so a name must match its table exactly.
    for (const auto& message : {Get("PowerControl.SystemBoardId"), Get("PowerControl.KOVAIHSSupport"),
                                Get("PowerControl.SystemControlFeatureByte"),
                                Texts({{"request", "setKrel"}, {"value", "PowerControl.BatteryChargeInfo"}}),
                                Texts({{"request", "executeKrel"}, {"value", "PowerControl.BatteryInfo"}})}) {
        SCOPED_TRACE(*message.TryGetString("value"));
        EXPECT_EQ(Send(message).Response, "");
    }
    EXPECT_NE(Send(Texts({{"request", "executeKrel"}, {"value", "Battery.Info"}})).Response, "");
}

TEST_F(InProcessDispatchTest, AMessageWithoutWhatItsKindNeedsFails)
{
    OpenInProcessRoad();
    // In order: no request, no name, no value to set, a number that does not parse, and a switch
    // word that is not accepted.
    const Platform::ValueSet messages[] = {
        Texts({{"value", "PowerControl.PeakShift"}}),
        Texts({{"request", "getKrel"}}),
        Texts({{"request", "setKrel"}, {"value", "PowerControl.DeviceMode"}}),
        Set("PowerControl.DeviceMode", "four"),
        Set("PowerControl.FastCharge", "yes"),
    };
    for (const auto& message : messages) {
        EXPECT_THROW(Send(message), std::invalid_argument);
    }
    // A null message is the exception: it is answered empty and does not throw.
    EXPECT_EQ(AppServiceAccess::Instance().SendMessageBraxis(nullptr).Response, "");
    // Through the request the error fails the task.
    EXPECT_THROW(AppServiceAccess::Instance().SendRequest(messages[1]).get(), std::invalid_argument);
}

TEST_F(InProcessDispatchTest, TheOverrideWordNeedsFourBytesAndSendsItsLow32Bits)
{
    // Starts at 7 so that the two-byte reply can be seen to leave the word alone.
    std::uint64_t word = 7;
    Bios().Answer(kBiosRead, kOverride, BiosWmiReply(0, Bytes{0x78, 0x56}));
    EXPECT_FALSE(AppServiceAccess::Instance().GetBatteryChargeControlOverride(word));
    EXPECT_EQ(word, 7u);
    // The lowest byte comes first: 78 56 34 12 reads as 0x12345678.
    Bios().Answer(kBiosRead, kOverride, BiosWmiReply(0, Bytes{0x78, 0x56, 0x34, 0x12}));
    EXPECT_TRUE(AppServiceAccess::Instance().GetBatteryChargeControlOverride(word));
    EXPECT_EQ(word, 0x12345678u);

    // The value has bit 32 set. That bit is dropped, and AABBCCDD goes out lowest byte first as DD
    // CC BB AA.
    EXPECT_TRUE(AppServiceAccess::Instance().SetBatteryChargeControlOverride(0x1'AABBCCDDull));
    const auto writes = service.Firmware().Writes();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().input, (Bytes{0xDD, 0xCC, 0xBB, 0xAA}));
}

TEST_F(InProcessDispatchTest, TheModelFlagNeedsTheGenerationInTheName)
{
    // Stands in for the source of the model name and lets a case fail the query while still
    // filling in a name.
    struct Name final : AmporaClientLibrary::KRELAccess::IAppServiceAccessHelper {
        std::string name;
        bool ok = true;
        bool GetModelName(std::string& modelName) override
        {
            modelName = name;
            return ok;
        }
    };
    struct Case {
        const char* name;
        bool ok;
        bool flag;
    };
    // The matching name comes first, so the later cases also show that the kept flag is cleared
    // again. The last one has "Q4J" in its name but a failed query, and the failure wins.
    for (const Case& c : {Case{"Norvik Q4J-14 Pro", true, true}, Case{"", true, false},
                          Case{"Norvik K14", true, false}, Case{"Q4J", false, false}}) {
        SCOPED_TRACE(c.name);
        Name source;
        source.name = c.name;
        source.ok = c.ok;
        EXPECT_EQ(AppServiceAccess::Instance().GetModelNameOfDevice(source), c.flag);
        EXPECT_EQ(AppServiceAccess::Instance().ModelFlag(), c.flag);
    }
}

} // namespace
} // namespace Norvik::AmporaClient::Testing
