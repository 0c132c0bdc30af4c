// The background process as make run starts it, with the simulators' daemons.
#include "Platform/core/Base64.h"
#include "Platform/testsupport/SpawnedProgram.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/AppServiceConnection.h"
#include "Platform/winrt/ApplicationDataContainer.h"
#include "Platform/winrt/BackgroundTasks.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

namespace {

using Platform::Testing::RunProgram;
using Platform::Testing::SpawnedProgram;

// Runs the real programs on the test's own state folder: a test prepares files there, starts the
// programs and reads back what they wrote.
class BackgroundProcessTest : public Platform::Testing::PlatformTest {
protected:
    // Points the child programs at the root this test uses, so settings, registrations and files
    // written on one side are seen on the other.
    Platform::Testing::EnvironmentOverrides Env() const { return {{"NORVIK_PLATFORM_ROOT", Root().string()}}; }

    std::unique_ptr<SpawnedProgram> StartDaemon(const char* program)
    {
        auto daemon = std::make_unique<SpawnedProgram>(program, std::vector<std::string>{}, Env(),
                                                       Root() / (std::filesystem::path(program).filename().string() + ".log"));
        // Waits for the five letters, so the daemon is up before the next step. The newline stays
        // unread, and a later read begins with it.
        EXPECT_EQ(daemon->ReadOutput(5), "ready") << program;
        return daemon;
    }

    // Data collection puts the engine's week in the firmware.
    void CollectTheEnginesWeek()
    {
        Platform::ApplicationData::LocalSettings().Insert("ICS_Supported", std::string("true"));
        Platform::ApplicationData::LocalSettings().Insert("ICS_ToggleStatus", std::string("true"));
        const auto run =
            RunProgram(BACKGROUND_PROGRAM, {"run", "Norvik.AmporaBackgroundTask.MonitorDataCollectionActivity"}, Env());
        // Exit code 0 means the run completed within the program's limit and recorded no failure.
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
};

TEST_F(BackgroundProcessTest, ThePowerStateTaskOnBatteryInsideTodaysWindowRecordsTheToast)
{
    // The programs run on the real clock; the week's window leaves out the last minute of the day.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // A test begun at 23:56:59 still has two minutes for the daemons and both runs before the
    // window stops at 23:59.
    if (local.tm_hour == 23 && local.tm_min >= 57) {
        GTEST_SKIP() << "too close to midnight for today's window";
    }
    auto machine = StartDaemon(MACHINE_SIM);
    {
        // Read after the machine daemon has said "ready". The parsed object is written back whole,
        // so its other values stay and just the supply changes, to running on battery.
        std::ifstream in(Root() / "machine.json");
        nlohmann::json json = nlohmann::json::parse(in);
        json["power"]["supply"] = "NotPresent";
        std::ofstream(Root() / "machine.json") << json.dump();
    }
    nlohmann::json week;
    for (const char* day : {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}) {
        week[day] = nlohmann::json::array({"00:00-23:59"});
    }
    // Written before the engine daemon starts, so the reply is in place when data collection asks
    // for the week.
    std::ofstream(Root() / "ics_engine.json") << nlohmann::json{{"enableReply", week}}.dump();
    auto service = StartDaemon(SERVICE_SIM);
    auto engine = StartDaemon(ENGINE_SIM);

    // Must come before the power-state run, which looks for today's window in the week stored
    // here.
    CollectTheEnginesWeek();
    const auto run = RunProgram(BACKGROUND_PROGRAM, {"run", "Norvik.AmporaBackgroundTask.MonitorICSPowerStateChange"},
                                Env());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("toast: "), std::string::npos) << run.out;
    std::ifstream in(Root() / "notifications.json");
    const auto record = nlohmann::json::parse(in);
    EXPECT_NE(record.dump().find("running on battery"), std::string::npos) << record.dump();
}

TEST_F(BackgroundProcessTest, TheServedAppServiceAnswersThePackagesOwnRequest)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The check moves the start 30 minutes ahead, and the new start must fall before the stop at
    // 23:59. At 23:19 it would be 23:49; from 23:29 there is no room left, and skipping from 23:20
    // keeps a margin.
    if (local.tm_hour == 23 && local.tm_min >= 20) {
        GTEST_SKIP() << "too close to midnight for today's window";
    }
    auto machine = StartDaemon(MACHINE_SIM);
    nlohmann::json week;
    for (const char* day : {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}) {
        // The window opens at 00:00, so now lies inside it at whatever hour the test gets past the
        // skip.
        week[day] = nlohmann::json::array({"00:00-23:59"});
    }
    std::ofstream(Root() / "ics_engine.json") << nlohmann::json{{"enableReply", week}}.dump();
    auto service = StartDaemon(SERVICE_SIM);
    auto engine = StartDaemon(ENGINE_SIM);
    CollectTheEnginesWeek();
    auto background = StartDaemon(BACKGROUND_PROGRAM);

    Platform::AppServiceConnection connection;
    connection.AppServiceName("ICSService");
    connection.PackageFamilyName("ZK4M9T3P.NorvikAmpora_q7m2xk8rtb3wd");
    // The test clock stands still: its waits end only when the service has answered.
    const auto opened = connection.OpenAsync().get();
    Platform::ValueSet request;
    request.Insert("request", std::string("CheckChargingTime"));
    // A message is sent only over an open connection. Otherwise a default response is used, and
    // the first assertion below reports the open status.
    const auto response = opened == Platform::AppServiceConnectionStatus::Success
                              ? connection.SendMessageAsync(request).get()
                              : Platform::AppServiceResponse{};
    ASSERT_EQ(opened, Platform::AppServiceConnectionStatus::Success);
    ASSERT_EQ(response.Status, Platform::AppServiceResponseStatus::Success);
    EXPECT_EQ(response.Message.TryGetString("Status"), "OK");
    bool armed = false;
    // Registrations are read from the shared root, so a task armed by another process is visible
    // here.
    for (const auto& task : Platform::Background::BackgroundTaskRegistration::AllTasks()) {
        armed = armed || task.Name == "StartECDelayProcessTask";
    }
    EXPECT_TRUE(armed);
}

TEST_F(BackgroundProcessTest, DataCollectionWritesTheWeekAnnouncesALaterWindowAndArmsItsStart)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The window runs from one to two hours ahead and must stay within the day: at 20:15 it is
    // "21:15-22:15". From 22:00 the stop hour would be 24, and skipping from 21:00 leaves an hour
    // in hand.
    if (local.tm_hour >= 21) {
        GTEST_SKIP() << "too close to midnight for a window later today";
    }
    char window[48];
    std::snprintf(window, sizeof window, "%02d:%02d-%02d:%02d", local.tm_hour + 1, local.tm_min, local.tm_hour + 2,
                  local.tm_min);
    auto machine = StartDaemon(MACHINE_SIM);
    nlohmann::json week;
    for (const char* day : {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}) {
        week[day] = nlohmann::json::array({window});
    }
    std::ofstream(Root() / "ics_engine.json") << nlohmann::json{{"enableReply", week}}.dump();
    auto service = StartDaemon(SERVICE_SIM);
    auto engine = StartDaemon(ENGINE_SIM);
    auto background = StartDaemon(BACKGROUND_PROGRAM);
    CollectTheEnginesWeek();
    std::ifstream firmwareFile(Root() / "service" / "firmware.json");
    const auto firmware = nlohmann::json::parse(firmwareFile);
    // The charging week's buffer: each day's first window as BCD hour and minute of start and stop.
    const auto bytes = Platform::Base64Decode(firmware.at("buffers").at("1:88").get<std::string>());
    // One leading byte, then four bytes for each of seven days: 1 + 4 * 7 = 29.
    ASSERT_TRUE(bytes && bytes->size() >= 29);
    // Tens go in the high four bits and units in the low four, so 21 becomes 0x21, which is 33 in
    // decimal.
    auto bcd = [](int value) { return static_cast<std::uint8_t>((value / 10) << 4 | value % 10); };
    for (int day = 0; day < 7; ++day) {
        // Day 0 takes bytes 1 to 4 and day 6 takes bytes 25 to 28. The week gives each day the
        // same window, so the expected values do not depend on the day.
        EXPECT_EQ((*bytes)[1 + 4 * day], bcd(local.tm_hour + 1)) << day;
        EXPECT_EQ((*bytes)[2 + 4 * day], bcd(local.tm_min)) << day;
        EXPECT_EQ((*bytes)[3 + 4 * day], bcd(local.tm_hour + 2)) << day;
    }
    std::ifstream in(Root() / "notifications.json");
    const auto record = nlohmann::json::parse(in);
    EXPECT_NE(record.dump().find("ICSToast111"), std::string::npos) << record.dump();
    bool armed = false;
    // The window is still an hour away, yet its task must already be registered once the
    // collection run has exited.
    for (const auto& task : Platform::Background::BackgroundTaskRegistration::AllTasks()) {
        armed = armed || task.Name == "DelayECStartupIfUserPresent";
    }
    EXPECT_TRUE(armed);
}

// The application has no task host of its own: its requests reach the
// background process, whether they come before it starts or while it runs.
TEST_F(BackgroundProcessTest, TheApplicationsTriggerRequestsRunInTheBackgroundProcess)
{
    const auto trigger = std::make_shared<const Platform::Background::ApplicationTrigger>();
    Platform::Background::BackgroundTaskBuilder builder;
    builder.Name = "ApplicationTriggeredICSService";
    // An entry that ends at once here (no device mode stored), so the runs cost nothing.
    builder.TaskEntryPoint = "Norvik.AmporaBackgroundTask.SessionConnectedBackgroundTask";
    builder.SetTrigger(trigger);
    (void)builder.Register();
    const std::string started = "started ApplicationTriggeredICSService\n";

    // No host runs yet, so this request has to wait in the shared state until the background
    // process starts and takes it.
    EXPECT_EQ(trigger->RequestAsync().get(), Platform::Background::ApplicationTriggerResult::Allowed);
    auto background = StartDaemon(BACKGROUND_PROGRAM);
    EXPECT_EQ(background->ReadOutput(started.size() + 1), "\n" + started); // after "ready"
    EXPECT_EQ(trigger->RequestAsync().get(), Platform::Background::ApplicationTriggerResult::Allowed);
    // A second line of the same text shows that the later request started a run of its own.
    EXPECT_EQ(background->ReadOutput(started.size()), started);
    // Serve returns 0 after a stop signal and 1 when it cannot serve, so a zero here shows an
    // orderly stop.
    EXPECT_EQ(background->Stop(), 0);
}

TEST_F(BackgroundProcessTest, AnUnknownEntryPointOrCommandFails)
{
    // A name without an entry class gives 1 from main; a command other than `run` or `fire` gives
    // 2 from Usage.
    EXPECT_EQ(RunProgram(BACKGROUND_PROGRAM, {"run", "Norvik.AmporaBackgroundTask.Nothing"}, Env()).exitCode, 1);
    EXPECT_EQ(RunProgram(BACKGROUND_PROGRAM, {"jump"}, Env()).exitCode, 2);
}

} // namespace
