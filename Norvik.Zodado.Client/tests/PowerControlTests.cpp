/*
 * Drives PowerControl with scripted service replies and pins both the exact requests it sends and
 * how each kind of reply reaches the caller. A test scripts an answer, calls the method, then
 * reads the recorded requests; scripting the same command again changes the answer for the calls
 * that follow. BIOS data travels through command 2, setting reads through 16 and setting writes
 * through 64, with the product name coming from the SMBIOS module. Broadly, a refusal by the
 * firmware gives false, a failed service call throws, and a reply too short for the wanted byte
 * raises out_of_range, with exceptions the tests spell out.
 */
#include "Norvik.Zodado.Client/krel/PowerControl.h"
#include "Norvik.Zodado.Client/rpc/ArgumentNullError.h"
#include "Norvik.Zodado.Client/tests/KrelTestSupport.h"
#include "Norvik.Zodado.Client/wmi/WMIHelper.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands {
namespace {

using Exceptions::ZirClientException;
using Testing::BiosWmiRequest;
using Testing::Bytes;
using Testing::IntelligentInput;
using Testing::PeakShiftInput;
using Testing::ResultReply;

// The read sends no input and asks for 128 bytes. Scripting the answer for this exact text makes
// the test check the request as well as the reply.
constexpr const char* kPeakShiftRead =
    R"({"command":1,"commandType":54,"inputDataSize":0,"inputData":null,"returnDataSize":128})";

class PowerControlTests : public Testing::KrelScriptedTest {
protected:
    PowerControl power;
};

TEST_F(PowerControlTests, PeakShiftReadKeepsTheTextWhenTheFirmwareRefuses)
{
    // The refusal still carries 128 bytes of 0x17, which would decode as valid times of 17:17. A
    // getter that skipped the return code would therefore overwrite the text.
    Answer(2, kPeakShiftRead, Testing::BiosWmiReply(1, Bytes(128, 0x17)));
    std::string text = "caller's";
    EXPECT_FALSE(power.GetPeakShift(text));
    EXPECT_EQ(text, "caller's");

    // From byte 1 on, each day takes four BCD bytes: start hour, start minute, stop hour, stop
    // minute. Sunday comes first, so Tuesday begins at 1 + 4 * 2 = 9, and 17 00 20 30 reads as
    // 17:00 to 20:30. 0xFF marks an unset time.
    Bytes data(128, 0xFF);
    data[1 + 4 * 2] = 0x17;
    data[2 + 4 * 2] = 0x00;
    data[3 + 4 * 2] = 0x20;
    data[4 + 4 * 2] = 0x30;
    Answer(2, kPeakShiftRead, Testing::BiosWmiReply(0, data));
    ASSERT_TRUE(power.GetPeakShift(text));
    EXPECT_NE(text.find("<Tuesday><Timespan><Start>17:00</Start><Stop>20:30</Stop></Timespan></Tuesday>"),
              std::string::npos)
        << text;
    // Monday's bytes, 5 to 8, kept their 0xFF and so give an empty span.
    EXPECT_NE(text.find("<Monday><Timespan/></Monday>"), std::string::npos) << text;
}

TEST_F(PowerControlTests, ScheduleWriteAnswersTheFirmwareCodeAlone)
{
    const std::string document = PeakShiftInput("<Monday><Timespan><Start>07:05</Start><Stop>23:59</Stop></Timespan></Monday>");
    // The three reply bytes mean nothing to a write; only the return code decides the result.
    AnswerBiosWmi(0, Bytes{9, 9, 9});
    EXPECT_TRUE(power.SetPeakShift(document));
    AnswerBiosWmi(1);
    EXPECT_FALSE(power.SetPeakShift(document));

    // Monday's slot is bytes 5 to 8, holding 07 05 23 59 as BCD. The other days were absent from
    // the document and stay 0xFF.
    Bytes expected(128, 0xFF);
    expected[0] = 29;
    expected[5] = 0x07;
    expected[6] = 0x05;
    expected[7] = 0x23;
    expected[8] = 0x59;
    EXPECT_EQ(Sent(2).front(), BiosWmiRequest(2, 54, 128, expected, 0));
}

TEST_F(PowerControlTests, DocumentThatDoesNotConvertSendsNothing)
{
    // Success is scripted so that a document wrongly let through would answer true and also show
    // up among the sent requests.
    AnswerBiosWmi(0);
    const std::string badTime =
        PeakShiftInput("<Monday><Timespan><Start>24:00</Start><Stop>25:00</Stop></Timespan></Monday>");
    EXPECT_FALSE(power.SetPeakShift(badTime));
    EXPECT_FALSE(power.SetPeakShift("<not xml"));
    EXPECT_FALSE(power.SetPeakShift(""));
    // A time with seconds has one field too many and is refused, though its hour and minute are
    // fine.
    EXPECT_FALSE(power.SetIntelligentChargeScheduler(
        IntelligentInput("SetIntelligentSchedulerTimesInput",
                         "<Friday><Timespan><Start1>7:00:00</Start1><Stop1>08:00</Stop1></Timespan></Friday>")));
    EXPECT_FALSE(power.SetIntelligentHibernateTimes("<Root/>"));
    // The document is well formed up to the stray '<' at the end, so the parser has to read past
    // the root to notice it.
    EXPECT_FALSE(power.SetBatteryChargeInfo("<Root><Input></Input></Root>" + std::string(1, '<')));
    EXPECT_TRUE(Sent(2).empty());
}

TEST_F(PowerControlTests, SmallFeaturesSendTheirBytesCutToTheLowByte)
{
    AnswerBiosWmi(0);
    EXPECT_TRUE(power.SetBatterySwitchThreshold(80));
    // There is no range check: 300 is 0x12C, and its low byte 0x2C goes out as 44.
    EXPECT_TRUE(power.SetBatterySwitchThreshold(300));
    EXPECT_TRUE(power.SetDeviceMode(2));
    std::string info;
    // Only the request matters here, so the result is ignored. The battery index is sent as a
    // single input byte.
    power.GetBatteryInfo(1, info);
    EXPECT_EQ(Sent(2), (std::vector<std::string>{
                           R"({"command":2,"commandType":56,"inputDataSize":4,"inputData":"UAAAAA==","returnDataSize":0})",
                           BiosWmiRequest(2, 56, 4, Bytes{44, 0, 0, 0}, 0),
                           R"({"command":2,"commandType":90,"inputDataSize":1,"inputData":"Ag==","returnDataSize":0})",
                           BiosWmiRequest(1, 7, 1, Bytes{1}, 128),
                       }));
}

TEST_F(PowerControlTests, ByteReadsNeedTheirByte)
{
    AnswerBiosWmi(0, Bytes{0x50, 0, 0, 0});
    std::int32_t threshold = -1;
    ASSERT_TRUE(power.GetBatterySwitchThreshold(threshold));
    EXPECT_EQ(threshold, 80);
    std::string mode = "unchanged";
    // Only the first byte is used; the trailing zeros do not reach the text.
    AnswerBiosWmi(0, Bytes{2, 0, 0, 0});
    ASSERT_TRUE(power.GetDeviceMode(mode));
    EXPECT_EQ(mode, "2");

    // A success code without data is not reported as false: the byte access throws, and the
    // assertions below show that both outputs keep their earlier values.
    AnswerBiosWmi(0, Bytes{});
    EXPECT_THROW(power.GetDeviceMode(mode), std::out_of_range);
    EXPECT_THROW(power.GetBatterySwitchThreshold(threshold), std::out_of_range);
    EXPECT_EQ(mode, "2");
    EXPECT_EQ(threshold, 80);
}

TEST_F(PowerControlTests, FeatureFlagsComeFromBytesThreeAndFour)
{
    struct Case {
        std::uint8_t byte3, byte4;
        bool pc2, ics, systemControl, ihs;
    };
    // Counting from zero, bit 0x01 of byte 3 is pc2; in byte 4, 0x20 is ics, 0x40 is systemControl
    // and 0x80 is ihs. Each bit is set in exactly one row, so a swapped mask would fail.
    const Case cases[] = {
        {0x00, 0x80, false, false, false, true},
        {0x00, 0x20, false, true, false, false},
        {0x01, 0x40, true, false, true, false},
        {0x00, 0x00, false, false, false, false},
    };
    for (const auto& c : cases) {
        Bytes data(128, 0);
        data[3] = c.byte3;
        data[4] = c.byte4;
        AnswerBiosWmi(0, data);
        // pc2 starts as false because its getter writes only when the bit is set. The other three
        // write either way, so they start as the opposite of the expected value.
        bool pc2 = false, ics = !c.ics, systemControl = !c.systemControl, ihs = !c.ihs;
        EXPECT_TRUE(power.GetPowerControl2Supported(pc2));
        EXPECT_TRUE(power.GetKOVAICSSupport(ics));
        EXPECT_TRUE(power.GetKOVASystemControlSupport(systemControl));
        EXPECT_TRUE(power.GetKOVAIHSSupport(ihs));
        EXPECT_EQ(pc2, c.pc2);
        EXPECT_EQ(ics, c.ics);
        EXPECT_EQ(systemControl, c.systemControl);
        EXPECT_EQ(ihs, c.ihs);
    }
    // A clear bit leaves the caller's flag.
    AnswerBiosWmi(0, Bytes(128, 0));
    // The bit is clear, yet the flag stays true and the call succeeds. Callers must pass in false
    // to get a meaningful answer.
    bool passedIn = true;
    EXPECT_TRUE(power.GetPowerControl2Supported(passedIn));
    EXPECT_TRUE(passedIn);
}

TEST_F(PowerControlTests, FourByteFeatureReplyFailsOnlyTheByteFourFlags)
{
    // Four bytes end at index 3, so pc2 can still be read, while the flags in byte 4 are out of
    // reach and throw instead of answering false.
    AnswerBiosWmi(0, Bytes{0, 0, 0, 1});
    bool flag = false;
    EXPECT_TRUE(power.GetPowerControl2Supported(flag));
    EXPECT_TRUE(flag);
    EXPECT_THROW(power.GetKOVAICSSupport(flag), std::out_of_range);
    EXPECT_THROW(power.GetKOVASystemControlSupport(flag), std::out_of_range);
    EXPECT_THROW(power.GetKOVAIHSSupport(flag), std::out_of_range);
}

TEST_F(PowerControlTests, ServiceFailuresReachTheCaller)
{
    // This status fails the service call itself, unlike a nonzero return code inside a good reply,
    // so it surfaces as an exception and not as false.
    AnswerStatus(2, 0x20000002);
    std::string text = "kept";
    try {
        power.GetPeakShift(text);
        FAIL() << "no exception";
    } catch (const ZirClientException& e) {
        EXPECT_EQ(e.HResult(), 0x20000002);
        EXPECT_EQ(e.Message(), "internal service error");
    }
    EXPECT_EQ(text, "kept");
    EXPECT_THROW(power.SetBatterySwitchThreshold(80), ZirClientException);
    // A request without days still converts, so it reaches the service and throws. An empty
    // string, by contrast, is refused as false before anything is sent.
    EXPECT_THROW(power.SetPeakShift(PeakShiftInput("")), ZirClientException);

    Answer(2, std::nullopt, ResultReply(nlohmann::json{{"returnData", "AA=="}}));
    EXPECT_THROW(power.GetDeviceMode(text), std::exception); // no "returnCode"
}

TEST_F(PowerControlTests, CustomCapabilityIsAnyAnswerOfTheService)
{
    // Even a firmware refusal counts as available, because the service did answer. A failed call
    // is turned into false instead of an exception.
    AnswerBiosWmi(1);
    EXPECT_TRUE(power.IsCustomCapabilityAvailable());
    AnswerStatus(2, 0x20000002);
    EXPECT_FALSE(power.IsCustomCapabilityAvailable());
    EXPECT_EQ(Sent(2).size(), 2u); // not cached
    MakeServiceUnreachable();
    // Only opening is scripted to fail, so the connection already held must be closed to make the
    // next call open a new one.
    WMISDK::WMIHelper::CloseWMIConnection();
    EXPECT_FALSE(power.IsCustomCapabilityAvailable());
}

TEST_F(PowerControlTests, EnumerationSettingsCompareExactly)
{
    struct Case {
        const char* value;
        bool enabled;
    };
    // Only the exact text "Enable" counts as on; a lowercase letter or a trailing space makes it
    // off. The call still answers true, so an unexpected text looks the same as "Disable".
    const Case cases[] = {{"Enable", true}, {"Disable", false}, {"enable", false}, {"Enable ", false}, {"", false}};
    for (const auto& c : cases) {
        Answer(16, std::nullopt, ResultReply(c.value));
        bool fast = !c.enabled, powerControl = !c.enabled;
        EXPECT_TRUE(power.GetFastCharge(fast));
        EXPECT_TRUE(power.GetPowerControlEnabled(powerControl));
        EXPECT_EQ(fast, c.enabled) << c.value;
        EXPECT_EQ(powerControl, c.enabled) << c.value;
    }
    // The first two requests belong to the first row: fast charge, then power control. They differ
    // only in the setting name inside the filter.
    EXPECT_EQ(Sent(16)[0], R"({"property":"CurrentValue","wmiClass":"NorvikBIOS_BIOSEnumeration",)"
                           R"("filter":"Name=\"Fast Charge\"","wmiNamespace":"ROOT\\Norvik\\Kelmivo"})");
    EXPECT_EQ(Sent(16)[1], R"({"property":"CurrentValue","wmiClass":"NorvikBIOS_BIOSEnumeration",)"
                           R"("filter":"Name=\"Power Control\"","wmiNamespace":"ROOT\\Norvik\\Kelmivo"})");
}

TEST_F(PowerControlTests, HealthManagerTextGoesBothWaysUnchanged)
{
    // The surrounding spaces and the odd capital must survive, since the getter hands the text on
    // as it is.
    Answer(16, std::nullopt, ResultReply(" Maximize my Battery health "));
    std::string value = "old";
    EXPECT_TRUE(power.GetBatteryChargeControl(value));
    EXPECT_EQ(value, " Maximize my Battery health ");

    Answer(64, std::nullopt, ResultReply(0));
    EXPECT_TRUE(power.SetBatteryChargeControl("Maximize my battery health"));
    // Any result such as 6 makes the setter answer false. The false in the next call's argument is
    // the value being set, sent as "Disable", and not the cause of that answer.
    Answer(64, std::nullopt, ResultReply(6));
    EXPECT_FALSE(power.SetFastCharge(false));
    EXPECT_EQ(Sent(64), (std::vector<std::string>{
                            R"({"name":"Battery Health Manager","value":"Maximize my battery health","password":""})",
                            R"({"name":"Fast Charge","value":"Disable","password":""})"}));
}

TEST_F(PowerControlTests, EmptyHealthManagerValueIsRefusedBeforeSending)
{
    // Success is scripted, so the exception can only come from the client's own check.
    Answer(64, std::nullopt, ResultReply(0));
    try {
        power.SetBatteryChargeControl("");
        FAIL() << "no exception";
    } catch (const ZirClientException& e) {
        // The argument error is not thrown bare but carried inside a ZirClientException, so
        // callers need to catch only the outer type.
        EXPECT_TRUE(Testing::InnerIs<Utils::ArgumentNullError>(e));
        EXPECT_NE(e.Message().find("Value"), std::string::npos);
    }
    EXPECT_TRUE(Sent(64).empty());
}

TEST_F(PowerControlTests, PasswordAndBoardId)
{
    // The password state is a number and any nonzero value counts as set, hence the 7.
    for (const auto& [isSet, expected] : {std::pair{1, true}, std::pair{0, false}, std::pair{7, true}}) {
        Answer(16, std::nullopt, ResultReply(isSet));
        bool enabled = !expected;
        EXPECT_TRUE(power.GetPasswordEnabled(enabled));
        EXPECT_EQ(enabled, expected) << isSet;
    }
    EXPECT_EQ(Sent(16)[0], R"({"property":"IsSet","wmiClass":"NorvikBIOS_BIOSPassword",)"
                           R"("filter":"Name=\"Setup Password\"","wmiNamespace":"ROOT\\Norvik\\Kelmivo"})");

    bool present = true;
    std::string id;
    Answer(16, std::nullopt, ResultReply("Empty"));
    // The text "Empty" means no board id: the flag becomes false, yet the call succeeds and the
    // caller still receives the text.
    EXPECT_TRUE(power.GetSystemBoardId(present, id));
    EXPECT_FALSE(present);
    EXPECT_EQ(id, "Empty");
    Answer(16, std::nullopt, ResultReply("7D4B"));
    EXPECT_TRUE(power.GetSystemBoardId(present, id));
    EXPECT_TRUE(present);
    EXPECT_EQ(id, "7D4B");
}

TEST_F(PowerControlTests, FeatureByteCodesSitAtEvenPositions)
{
    using Level = PowerControl::SystemControlSupport;
    struct Case {
        const char* featureByte;
        Level level;
        bool r4;
    };
    // The text is read as two-character codes from position 0. "xr4" splits into "xr" and "4" and
    // matches nothing, while "r4x" matches and its odd last character is ignored. When both codes
    // occur the later one sets the level, so "rPr4" gives V1 and "r4rP" gives V2, but r4 is true
    // wherever its code stands.
    const Case cases[] = {
        {"r4", Level::V1_SUPPORTED, true},   {"rP", Level::V2_SUPPORTED, false},
        {"xr4", Level::NOT_SUPPORTED, false}, {"r4x", Level::V1_SUPPORTED, true},
        {"", Level::NOT_SUPPORTED, false},    {"rPr4", Level::V1_SUPPORTED, true},
        {"r4rP", Level::V2_SUPPORTED, true},
    };
    for (const auto& c : cases) {
        Answer(16, std::nullopt, ResultReply(c.featureByte));
        Level level = Level::V2_SUPPORTED;
        bool r4 = !c.r4;
        std::string text;
        EXPECT_TRUE(power.GetSystemControlSupport(level));
        EXPECT_TRUE(power.GetKOVASystemControlFeatureByteSupport(r4, text));
        EXPECT_EQ(level, c.level) << c.featureByte;
        EXPECT_EQ(r4, c.r4) << c.featureByte;
        EXPECT_EQ(text, c.featureByte);
    }

    // No text: the level query answers false, the support query raises.
    Answer(16, std::nullopt, ResultReply(nullptr));
    Level level = Level::V1_SUPPORTED;
    bool r4 = true;
    std::string text;
    EXPECT_FALSE(power.GetSystemControlSupport(level));
    EXPECT_THROW(power.GetKOVASystemControlFeatureByteSupport(r4, text), std::exception);
    // The same split holds for a failed service call: the level query turns it into false, and the
    // support query lets the exception through.
    AnswerStatus(16, 0x20000002);
    EXPECT_FALSE(power.GetSystemControlSupport(level));
    EXPECT_THROW(power.GetKOVASystemControlFeatureByteSupport(r4, text), ZirClientException);
}

TEST_F(PowerControlTests, MobileWorkstationFromTheProductName)
{
    struct Case {
        nlohmann::json result;
        bool answer;
    };
    // The name is found under the key "1" and matches despite the capitals in "MOBILE". No
    // instance, or an instance without its string, is answered like an ordinary product name, with
    // false.
    const Case cases[] = {
        {{{"instance", 1}, {"1", "Norvik Kestrel MOBILE Workstation 16"}}, true},
        {{{"instance", 1}, {"1", "Norvik Kestrel 16"}}, false},
        {{{"instance", 0}}, false},
        {{{"instance", 1}}, false}, // an absent string
    };
    for (const auto& c : cases) {
        Script().ScriptCommand(std::string(Testing::kSysInfo), "SMBiosService", 3, std::nullopt,
                               Platform::Rpc::CommandScript::Reply(ResultReply(c.result)));
        bool workstation = false;
        EXPECT_EQ(power.IsWorkStationPlatform(workstation), c.answer) << c.result.dump();
        EXPECT_EQ(workstation, c.answer);
    }
    // Index 5 is the value KrelSdkHelperTests pins for SmbiosIndex::ModelName.
    EXPECT_EQ(Sent(3, "SMBiosService").front(), R"({"type":1,"index":5})");
    AnswerStatus(3, 0x20000002, "SMBiosService");
    // When the service fails, the answer is false but the flag keeps its old true, so callers must
    // look at the return value first.
    bool workstation = true;
    EXPECT_FALSE(power.IsWorkStationPlatform(workstation));
    EXPECT_TRUE(workstation);
}

} // namespace
} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands
