/*
 * Sends text requests along the in-process road and checks the replies, the support marks in the
 * local settings and the validation status. One fixture scripts a single answer for all BIOS
 * commands, which reaches refusals, short data and service errors; the other lets the simulated
 * firmware answer, so that a write can be read back. The capability probe has to open the road
 * before a request can reach the BIOS. Tests that skip this step look at the refused, the idle or
 * the app-service case.
 */
#include "Norvik.AmporaClientLibrary/KRELAccess/ValidationAccesser.h"
#include "Norvik.AmporaClientLibrary/tests/LibraryTestSupport.h"
#include "Norvik.Zodado.Client/rpc/ZirClientException.h"
#include "Norvik.Zodado.Client/wmi/WMIHelper.h"

#include <gtest/gtest.h>

#include <functional>

namespace Norvik::AmporaClientLibrary::Testing {
namespace {


// The entry "value" carries the feature's name, not a value.
Platform::ValueSet Get(const char* name) { return Texts({{"request", "getKrel"}, {"value", name}}); }

Platform::ValueSet Set(const char* name, const char* value)
{
    // The name stays under "value" as in a read; the new value travels separately under
    // "setvalue".
    return Texts({{"request", "setKrel"}, {"value", name}, {"setvalue", value}});
}

// Chosen BIOS replies: every BIOS command gets the same answer.
class ScriptedDispatchTest : public ScriptedLibraryTest {
protected:
    std::string Send(const Platform::ValueSet& request)
    {
        return AppServiceAccess::Instance().SendMessageBraxis(&request);
    }

    void OpenWith(int returnCode, const Bytes& data = {})
    {
        // Scripted before the road is opened, because the probe itself talks to the service. A
        // non-zero return code still opens the road: the probe asks for access, not for a BIOS
        // success.
        AnswerBiosWmi(returnCode, data);
        OpenInProcessRoad();
    }
};

TEST_F(ScriptedDispatchTest, TheSupportReadLeavesItsAnswerInTheLocalSettings)
{
    struct Case {
        std::uint8_t byte4;
        const char* reply;
        const char* stored;
    };
    for (const Case& c : {Case{0x00, "False", "false"}, Case{0x80, "True", "true"}}) {
        SCOPED_TRACE(c.reply);
        Bytes features(128, 0);
        // Byte 4 of the feature data decides: 0x80 reads as supported, 0x00 as not. The reply is
        // capitalised while the stored text is lower case, so the two must not be compared with
        // each other.
        features[4] = c.byte4;
        OpenWith(0, features);
        EXPECT_EQ(Send(Get("PowerControl.KOVAIHSSupport")), c.reply);
        EXPECT_EQ(LocalText("IHS_Supported"), c.stored);
    }
}

TEST_F(ScriptedDispatchTest, ARefusedReadIsEmptyAndMarksTheFeatureUnsupported)
{
    OpenWith(1);
    struct Case {
        const char* name;
        const char* key;
    };
    for (const Case& c : {Case{"PowerControl.DeviceMode", "SystemControl_Supported"},
                          Case{"PowerControl.IntelligentChargeScheduler", "ICS_Supported"},
                          Case{"PowerControl.KOVAIHSSupport", "IHS_Supported"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Send(Get(c.name)), "");
        EXPECT_EQ(LocalText(c.key), "false");
    }
    // A refusal by the BIOS is not a validation failure: the service was reached and did answer.
    EXPECT_EQ(CommonViewModel::IsValidationFailure.load(), 0);
}

TEST_F(ScriptedDispatchTest, WithoutTheCapabilityEveryRequestIsEmptyWithStatus1)
{
    // The road is not opened here, so the requests themselves meet the refusal. Even an unknown
    // name gives the same result, since access is settled before the name is looked at.
    RefuseTheCaller();
    for (const auto& request : {Get("PowerControl.PeakShift"), Get("No.Such.Name"), Set("PowerControl.DeviceMode", "2"),
                                Texts({{"request", "executeKrel"}, {"value", "Battery.Info"}})}) {
        // Reset for each request, so that a 1 left by the one before cannot satisfy the check.
        CommonViewModel::IsValidationFailure = 0;
        EXPECT_EQ(Send(request), "");
        EXPECT_EQ(CommonViewModel::IsValidationFailure.load(), 1);
    }
}

// A service error during the probe says nothing about the capability: the
// road stays as it was, and the error reaches whoever asked.
TEST_F(ScriptedDispatchTest, AProbeThatFailsWithAnErrorLeavesTheRoadOpen)
{
    using Zodado::Client::Exceptions::ZirClientException;
    struct Case {
        const char* name;
        std::function<void()> fail;
    };
    const Case cases[] = {
        {"the service away for a moment", [this] { MakeServiceUnreachable(); }},
        {"a failing command", [this] { AnswerStatus(2, 0x20000002); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the unreachable service of the previous case. Closing the connection then makes
        // the next call open a new one under this script.
        Script().ScriptOpen(std::string(kSysInfo), {0, ""});
        Zodado::Client::SDKs::WMISDK::WMIHelper::CloseWMIConnection();
        OpenWith(0);
        // The fault is set only after the road is open, and the connection is closed again so that
        // the next probe meets the fault instead of an existing connection.
        c.fail();
        Zodado::Client::SDKs::WMISDK::WMIHelper::CloseWMIConnection();
        CommonViewModel::IsValidationFailure = 0;

        EXPECT_THROW(AppServiceAccess::Instance().IsBraxisAvailable(), ZirClientException);
        EXPECT_TRUE(CommonViewModel::IsBraxisAccess);
        // The same probe error is turned into a plain false here, while the calls around it let it
        // through. Neither way closes the road.
        EXPECT_FALSE(CommonViewModel::CheckIfBraxisAvailable());
        EXPECT_TRUE(CommonViewModel::IsBraxisAccess);
        EXPECT_THROW(AppServiceAccess::Instance().ServiceGetKrel("PowerControl.PeakShift").get(), ZirClientException);
        EXPECT_EQ(CommonViewModel::IsValidationFailure.load(), 0);
        EXPECT_EQ(KRELAccess::ValidationAccesser().CheckPowerValidation().get(), 11);
        // Constructing a view model also probes, and must survive a service that is away.
        EXPECT_NO_THROW({ CommonViewModel model; });
    }
}

TEST_F(ScriptedDispatchTest, NoMessageProbesNothing)
{
    // With the service unreachable a probe would fail noticeably, so the empty reply shows that a
    // null message returns before any contact.
    MakeServiceUnreachable();
    EXPECT_EQ(AppServiceAccess::Instance().SendMessageBraxis(nullptr), "");
    EXPECT_EQ(CommonViewModel::IsValidationFailure.load(), 0);
    EXPECT_TRUE(Script().Executes().empty());
}

TEST_F(ScriptedDispatchTest, AWriteValueThatDoesNotParseFailsTheRequest)
{
    OpenWith(0, Bytes(4, 0));
    struct Case {
        const char* name;
        const char* value;
    };
    // The BIOS would accept these writes, so the errors come from parsing alone. Trailing
    // characters as in "12x" count as a failure, and a number beyond 32 bits gives
    // invalid_argument too, not out_of_range.
    for (const Case& c : {Case{"PowerControl.DeviceMode", "abc"}, Case{"PowerControl.DeviceMode", ""},
                          Case{"PowerControl.BatterySwitchThreshold", "12x"},
                          Case{"PowerControl.BatterySwitchThreshold", "99999999999"},
                          Case{"PowerControl.FastCharge", "yes"}}) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        EXPECT_THROW(AppServiceAccess::Instance().ServiceSetKrel(c.name, c.value).get(), std::invalid_argument);
    }
}

TEST_F(ScriptedDispatchTest, TheChemistryNeedsAllOfItsFourBytes)
{
    struct Case {
        const char* name;
        Bytes data;
        std::string reply;
    };
    Bytes full(128, 0);
    full[86] = 'L', full[87] = 'I', full[88] = 'O', full[89] = 'N';
    // The text lies in bytes 86 to 89, so 90 bytes are the least that will do. With 89 the last
    // index is 88 and the reply stays empty.
    Bytes justEnough(full.begin(), full.begin() + 90);
    const std::vector<Case> cases{
        {"89 bytes", Bytes(89, 'X'), ""},
        {"90 bytes", justEnough, "LION"},
        {"zeros", Bytes(128, 0), std::string(4, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWith(0, c.data);
        EXPECT_EQ(Send(Get("PowerControl.BatteryChemistry")), c.reply);
    }
}

TEST_F(ScriptedDispatchTest, OnTheAppServiceRoadTheChemistryIsNotRead)
{
    std::string chemistry = "kept";
    // The road was not opened, so the call returns false, leaves the caller's string untouched and
    // sends no command.
    EXPECT_FALSE(AppServiceAccess::Instance().GetChemistry(0, chemistry));
    EXPECT_EQ(chemistry, "kept");
    EXPECT_TRUE(Script().Executes().empty());
}

// The simulated firmware answers.
class FirmwareDispatchTest : public FirmwareLibraryTest {
protected:
    void SetUp() override
    {
        // The base resets the shared client state, so it has to run before the road is opened.
        FirmwareLibraryTest::SetUp();
        OpenInProcessRoad();
    }

    std::string Send(const Platform::ValueSet& request)
    {
        return AppServiceAccess::Instance().SendMessageBraxis(&request);
    }
};

TEST_F(FirmwareDispatchTest, ReadsGiveTheirTextForms)
{
    struct Case {
        const char* name;
        const char* reply;
    };
    // Letter case belongs to each name's reply: one flag answers "False", another "true". The last
    // two names give an empty reply even on working firmware.
    for (const Case& c : {Case{"PowerControl.FastCharge", "False"}, Case{"PowerControl.SystemControlFeatureByte", "true"},
                          Case{"PowerControl.SystemBoardId", "7D4B"}, Case{"PowerControl.BatterySwitchThreshold", "80"},
                          Case{"PowerControl.DeviceMode", "0"}, Case{"PowerControl.PasswordEnabled", "False"},
                          Case{"PowerControl.BatteryChargeInfo", "Let Norvik manage my battery charging"},
                          Case{"F10Setting.BatteryChargeControl", ""}, Case{"PowerControl.CheckKOVAIHS", ""}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Send(Get(c.name)), c.reply);
    }
    EXPECT_EQ(LocalText("SystemControl_Supported"), "true");
    // Only the name of the output is looked for, so the firmware's figures may change without
    // breaking the test.
    EXPECT_NE(Send(Get("PowerControl.PeakShift")).find("GetPeakShiftTimesOutput"), std::string::npos);
    EXPECT_NE(Send(Get("PowerControl.BatteryInfo")).find("GetBatteryInfoOutput"), std::string::npos);
}

TEST_F(FirmwareDispatchTest, TheHealthManagerReadTellsWhetherItIsSupported)
{
    EXPECT_EQ(Send(Get("PowerControl.BatteryChargeControl")), "Let Norvik manage my battery charging");
    // Set as a side effect of the read above, so it tells nothing before that read.
    EXPECT_TRUE(AppServiceAccess::Instance().IsBHMSupported.load());
}

TEST_F(FirmwareDispatchTest, WritesAnswerWithTheValueReadBack)
{
    EXPECT_EQ(Send(Set("PowerControl.BatterySwitchThreshold", "45")), "45");
    // The reply is the value read back, not an echo: the blanks are gone here, and "TRUE" comes
    // back as "True" below.
    EXPECT_EQ(Send(Set("PowerControl.DeviceMode", " 2 ")), "2");
    EXPECT_EQ(Send(Set("PowerControl.FastCharge", "TRUE")), "True");
    EXPECT_EQ(Send(Set("PowerControl.BatteryChargeControl", "Maximize my battery health")),
              "Maximize my battery health");
    // A value the BIOS does not offer is refused: nothing to read back.
    EXPECT_EQ(Send(Set("PowerControl.BatteryChargeControl", "Something else")), "");
    EXPECT_EQ(Send(Set("F10Setting.BatteryChargeControl", "Maximize my battery health")), "");
}

TEST_F(FirmwareDispatchTest, OnlyBatteryInfoIsExecuted)
{
    EXPECT_NE(Send(Texts({{"request", "executeKrel"}, {"value", "Battery.Info"}})).find("<DesignCapacity>"),
              std::string::npos);
    // The same information can be read with getKrel under this name, but executing accepts only
    // "Battery.Info".
    EXPECT_EQ(Send(Texts({{"request", "executeKrel"}, {"value", "PowerControl.BatteryInfo"}})), "");
}

} // namespace
} // namespace Norvik::AmporaClientLibrary::Testing
