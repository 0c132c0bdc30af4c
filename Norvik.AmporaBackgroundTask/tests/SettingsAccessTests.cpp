/*
 * Checks which settings AppServiceAccess serves by name, what text it replies and what it logs.
 * Requests run through its single instance to the simulated firmware, to a scripted server, or to
 * nothing when the road is closed. A request that is refused or fails in the service gets the
 * empty text, whereas a value that cannot be parsed raises an exception. Scheduler requests that
 * reach the service also leave a debug line with their outcome.
 */
#include "Norvik.AmporaBackgroundTask/BraxisAccess/AppServiceAccess.h"
#include "Norvik.AmporaBackgroundTask/tests/BackgroundTestSupport.h"
#include "Norvik.Zodado.Client/tests/BiosWmiTexts.h"
#include "Platform/rpc/ScriptedRpcServer.h"

namespace Norvik::AmporaBackgroundTask::Testing {
namespace {

using BraxisAccess::AppServiceAccess;

constexpr const char* kScheduler = "PowerControl.IntelligentChargeScheduler";

// Waiting on the future also rethrows an exception raised by the request, which the tests for bad
// values rely on.
std::string Get(const char* name) { return AppServiceAccess::Instance().ServiceGetKrel(name).get(); }
std::string Set(const char* name, const char* value)
{
    return AppServiceAccess::Instance().ServiceSetKrel(name, value).get();
}

using SettingsAccessTest = FirmwareBackgroundTest;

TEST_F(SettingsAccessTest, RowsServedAndRefused)
{
    EXPECT_EQ(Get("PowerControl.BatterySwitchThreshold"), "80");
    // A successful set replies with the value that was set.
    EXPECT_EQ(Set("PowerControl.BatterySwitchThreshold", "60"), "60");
    // The device mode is set, never read; the password state read, never set.
    EXPECT_EQ(Get("PowerControl.DeviceMode"), "");
    EXPECT_EQ(Set("PowerControl.DeviceMode", "2"), "2");
    EXPECT_EQ(Get("PowerControl.PasswordEnabled"), "False");
    EXPECT_EQ(Set("PowerControl.PasswordEnabled", "True"), "");
    // The reply is the parsed value written out again, so "true" comes back as "True".
    EXPECT_EQ(Set("PowerControl.FastCharge", "true"), "True");
    EXPECT_EQ(Get("PowerControl.BatteryChargeInfo"), "Let Norvik manage my battery charging");
    // Names the library serves but this copy does not, and other requests.
    EXPECT_EQ(Get("PowerControl.SystemBoardId"), "");
    EXPECT_EQ(Get("Battery.Info"), "");
    Platform::ValueSet execute;
    execute.Insert("request", std::string("executeKrel"));
    execute.Insert("value", std::string("PowerControl.BatterySwitchThreshold"));
    // A request kind other than get or set is refused even for a name that is served.
    EXPECT_EQ(AppServiceAccess::Instance().SendRequest(execute).get(), "");
}

TEST_F(SettingsAccessTest, ANonDecimalThresholdFailsTheRequestAndSendsNoCommand)
{
    // Service lines written before the two bad requests are left out of the check.
    const std::size_t before = ServiceLineCount();
    EXPECT_THROW(Set("PowerControl.BatterySwitchThreshold", "abc"), std::invalid_argument);
    EXPECT_THROW(Set("PowerControl.FastCharge", "yes"), std::invalid_argument);
    // Only the road's probe reached the service.
    for (std::size_t i = before; i < ServiceLineCount(); ++i) {
        EXPECT_EQ(ServiceLines()[i].find("\"Type\":56"), std::string::npos) << ServiceLines()[i];
    }
    // The threshold still has its starting value, so nothing was written on the way to the
    // exception.
    EXPECT_EQ(Get("PowerControl.BatterySwitchThreshold"), "80");
}

// The outcome is joined to the name without a space. The unreadable request yields an empty reply
// and a line ending in False, not an exception.
TEST_F(SettingsAccessTest, SchedulerCommandsLeaveOneDebugLineEach)
{
    const std::string week = Get(kScheduler);
    EXPECT_NE(week.find("GetIntelligentChargeSchedulerOutput"), std::string::npos);
    EXPECT_EQ(Set(kScheduler, "<not a request/>"), "");
    EXPECT_EQ(DebugMessages(), (std::vector<std::string>{"Get - PowerControl.IntelligentChargeSchedulerTrue",
                                                         "Set - PowerControl.IntelligentChargeSchedulerFalse"}));
}

// IsBraxisInteraction keeps its true value after the service begins to fail, so it says nothing
// about the present. A request probes for itself and gets the empty text.
TEST_F(SettingsAccessTest, AvailabilityOnceFoundStaysWhileEachRequestProbesAgain)
{
    AppServiceAccess::Instance().IsBraxisAvailable();
    EXPECT_TRUE(AppServiceAccess::Instance().IsBraxisInteraction);
    service.Knobs().SetCommandStatus("NorvikSysInfoRpcEndpoint", "WMIService", std::nullopt, 0x20000005);
    AppServiceAccess::Instance().IsBraxisAvailable();
    EXPECT_TRUE(AppServiceAccess::Instance().IsBraxisInteraction);
    EXPECT_EQ(Get("PowerControl.BatterySwitchThreshold"), "");
}

using ClosedRoadTest = BackgroundTest;

// Without the firmware fixture the probe finds no service, so even a valid set is answered with
// the empty text and no debug line is written.
TEST_F(ClosedRoadTest, EveryRequestGetsTheEmptyText)
{
    EXPECT_EQ(Get("PowerControl.PeakShift"), "");
    EXPECT_EQ(Set("PowerControl.BatterySwitchThreshold", "60"), "");
    AppServiceAccess::Instance().IsBraxisAvailable();
    EXPECT_FALSE(AppServiceAccess::Instance().IsBraxisInteraction);
    EXPECT_TRUE(DebugMessages().empty());
}

// Fixture for a scripted server in place of the simulated one.
class RaisingCommandTest : public BackgroundTest {
protected:
    void TearDown() override
    {
        // The server is installed for the whole process, so it has to go before the next test
        // runs.
        Platform::Rpc::InstallInProcessServer(nullptr);
        BackgroundTest::TearDown();
    }
};

// The probe must succeed, or the requests would end before the failing command and leave no False
// line.
TEST_F(RaisingCommandTest, ARaisedFailureGivesTheEmptyReplyAndAFalseLine)
{
    using Zodado::Client::Testing::BiosWmiReply;
    using Zodado::Client::Testing::BiosWmiRequest;
    auto script = std::make_shared<Platform::Rpc::ScriptedRpcServer>();
    Platform::Rpc::InstallInProcessServer(script);
    // The road's probe is answered; every other BIOS command fails in the service.
    script->ScriptCommand("NorvikSysInfoRpcEndpoint", "WMIService", 2, BiosWmiRequest(1, 13, 0, std::nullopt, 128),
                          Platform::Rpc::CommandScript::Reply(BiosWmiReply(0, Zodado::Client::Testing::Bytes(128, 0))));
    // With nullopt as input this entry covers the commands that the exact probe entry above does
    // not.
    script->ScriptCommand("NorvikSysInfoRpcEndpoint", "WMIService", 2, std::nullopt,
                          Platform::Rpc::CommandScript::Status(0x20000005));
    EXPECT_EQ(Get(kScheduler), "");
    EXPECT_EQ(Set("PowerControl.BatterySwitchThreshold", "60"), "");
    // The failed threshold request leaves no line; just the scheduler command is logged.
    EXPECT_EQ(DebugMessages(), std::vector<std::string>{"Get - PowerControl.IntelligentChargeSchedulerFalse"});
}

} // namespace
} // namespace Norvik::AmporaBackgroundTask::Testing
