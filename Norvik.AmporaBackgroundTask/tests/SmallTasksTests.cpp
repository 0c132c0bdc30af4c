// The start-delay clients, the time-zone task, the session task and the OLED task.
#include "Norvik.AmporaBackgroundTask/EntryPoints.h"
#include "Norvik.AmporaBackgroundTask/OLEDBackgroundTask.h"
#include "Norvik.AmporaBackgroundTask/tests/BackgroundTestSupport.h"
#include "Platform/winrt/BackgroundTaskHost.h"
#include "Simulators/service/AmporaServiceModule.h"
#include "Simulators/service/FirmwareState.h"

namespace Norvik::AmporaBackgroundTask::Testing {
namespace {

using Platform::Background::BackgroundTaskHost;
using namespace std::chrono_literals;

// Put before the short entry names in RunTask to form the full names under which the tasks are
// registered.
constexpr std::string_view kNamespace = "Norvik.AmporaBackgroundTask.";
// Command type by which DeviceModeWrites picks its writes out of the firmware's list.
constexpr std::int32_t kDeviceModeType = 90;

// Fixture that runs registered background tasks through a host against the simulated firmware, at
// Monday 14:00.
class SmallTasksTest : public FirmwareBackgroundTest {
protected:
    void SetUp() override
    {
        FirmwareBackgroundTest::SetUp();
        RegisterEntryPoints(host_);
        SetLocalTime(1, 14, 0); // a Monday
    }

    void TearDown() override
    {
        // Runs still going would use the firmware that the base class takes down next.
        ASSERT_TRUE(host_.WaitForAllRuns(1000ms));
        FirmwareBackgroundTest::TearDown();
    }

    // Waits for the run and then for any others it started, so the caller sees their effects. A
    // reported failure fails the test, which means errors a task handles itself must not surface
    // here.
    std::shared_ptr<Platform::Background::BackgroundTaskRun> RunTask(std::string_view entry)
    {
        auto run = host_.Run(std::string(kNamespace) + std::string(entry));
        EXPECT_NE(run, nullptr);
        if (run) {
            EXPECT_TRUE(run->WaitForCompletion(1000ms));
            EXPECT_TRUE(host_.WaitForAllRuns(1000ms));
            EXPECT_FALSE(run->Failure());
        }
        return run;
    }

    // Counts over the whole test, so a later check includes earlier writes. The const_cast is
    // needed to reach the service from a const method; the list is just read.
    std::size_t DeviceModeWrites() const
    {
        std::size_t count = 0;
        for (const auto& write : const_cast<SmallTasksTest*>(this)->service.Firmware().Writes()) {
            count += write.commandType == kDeviceModeType ? 1 : 0;
        }
        return count;
    }

    BackgroundTaskHost host_;
};

TEST_F(SmallTasksTest, TheRepeatingClientsCheckReachesTheAppServiceWhichDelaysTheStart)
{
    SetLocal("ICS_Supported", "true");
    SetLocal("ICS_ToggleStatus", "true");
    // The window 13:00 to 18:00 is running at 14:00, the case in which the start gets delayed.
    WriteWeek({{"Monday", {"13:00", "18:00", nullptr, nullptr}}});
    ASSERT_TRUE(host_.ServeAppService("ICSService", "Norvik.AmporaBackgroundTask.ICSService"));
    RunTask("StartECDelayProcess");
    // The client's run can end before the app service's run is listed, so the test first waits for
    // two runs to exist and then for both to finish.
    ASSERT_TRUE(host_.WaitForRuns(2, 1000ms));
    ASSERT_TRUE(host_.WaitForAllRuns(1000ms));
    // The start moves to 14:30, half an hour after the current time and not after the old start.
    EXPECT_EQ(ReadWeek().at("Monday")[0], "14:30");
    EXPECT_TRUE(HasTask("StartECDelayProcessTask"));
}

// No app service is registered on the host, so the connection fails; both clients must still end
// without a failure.
TEST_F(SmallTasksTest, WithNoAppServiceTheClientsStillComplete)
{
    for (const char* entry : {"StartECDelayProcess", "DelayECStartupIfUserPresent"}) {
        SCOPED_TRACE(entry);
        RunTask(entry);
    }
}

TEST_F(SmallTasksTest, TheTimeZoneTaskBlanksOnlyTheSupportedWeeksAndResetsTheCollection)
{
    struct Case {
        const char* ics;
        const char* ihs;
        bool chargingBlank;
        bool hibernateBlank;
    };
    // Between them the two cases support one week each, and they spell the flag "true" and "True",
    // both of which count.
    for (const Case c : {Case{"false", "true", false, true}, Case{"True", "false", true, false}}) {
        SCOPED_TRACE(c.ics);
        SetLocal("ICS_Supported", c.ics);
        SetLocal("IHS_Supported", c.ihs);
        SetLocal("DataCollectionDone", "MoreThanOnce");
        // Both weeks are written anew in each round, because the round before blanked one of them.
        WriteWeek({{"Monday", {"01:00", "02:00", "03:00", "04:00"}}});
        WriteWeek({{"Tuesday", {"05:00", "06:00", nullptr, nullptr}}}, true);
        // No engine: the reset gives up after its connect time and the task goes on.
        TestClock().SetAutoAdvance(true);
        RunTask("MonitorICSTimeZoneChangeEntryPoint");
        TestClock().SetAutoAdvance(false);
        const std::array<std::string, 4> blank{"", "", "", ""};
        // The comparison with the expected flag works both ways: an unsupported week must still
        // hold its times.
        EXPECT_EQ(ReadWeek().at("Monday") == blank, c.chargingBlank);
        EXPECT_EQ(ReadWeek(true).at("Tuesday") == blank, c.hibernateBlank);
        EXPECT_EQ(Local("DataCollectionDone"), "false");
    }
}

// A missing mode and the text "False" both mean that nothing is sent; "5" is sent as the number 5
// in the first input byte.
TEST_F(SmallTasksTest, TheSessionTaskSendsTheStoredDeviceModeOnly)
{
    RunTask("SessionConnectedBackgroundTask");
    EXPECT_EQ(DeviceModeWrites(), 0u);
    SetLocal("CurrentSelectedDeviceMode", "False");
    RunTask("SessionConnectedBackgroundTask");
    EXPECT_EQ(DeviceModeWrites(), 0u);
    SetLocal("CurrentSelectedDeviceMode", "5");
    RunTask("SessionConnectedBackgroundTask");
    ASSERT_EQ(DeviceModeWrites(), 1u);
    EXPECT_EQ(service.Firmware().Writes().back().input.at(0), 5);
    // A mode that is no number fails before anything is sent; the run still ends.
    SetLocal("CurrentSelectedDeviceMode", "Quiet");
    RunTask("SessionConnectedBackgroundTask");
    // The count is still the one write of mode 5.
    EXPECT_EQ(DeviceModeWrites(), 1u);
}

TEST_F(SmallTasksTest, TheOledTaskReadsTheRegistryStateOnlyWhereOledIsSupported)
{
    // Recounts the matching service lines from the start of the test at each call, so the expected
    // 0 and 1 are running totals.
    auto registryReads = [this] {
        std::size_t count = 0;
        for (const auto& line : ServiceLines()) {
            count += line.find("AmporaService 7 ") != std::string::npos ? 1 : 0;
        }
        return count;
    };
    service.Oled().SetSupport(false, false);
    EXPECT_FALSE(OLEDBackgroundTask::IsOledSupported());
    // The task still completes without OLED support; it just skips the registry read.
    RunTask("OLEDBackgroundTask");
    EXPECT_EQ(registryReads(), 0u);
    service.Oled().SetSupport(true, false);
    RunTask("OLEDBackgroundTask");
    EXPECT_EQ(registryReads(), 1u);
}

} // namespace
} // namespace Norvik::AmporaBackgroundTask::Testing
