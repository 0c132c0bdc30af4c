// Input toggle, game mode and PC mode of the on-screen-display plug-in, with
// the real display-service plug-in talking to the simulated service.
#include "Vistrel/plugins/osd/OSDPlugin.h"

#include "Vistrel/plugins/osd/tests/OsdFixture.h"

#include "Vistrel/core/events/IPluginEvent.h"
#include "Vistrel/plugins/service/Zentu_ServicePlugin.h"

#include "Simulators/display_service/GenericPipeService.h"
#include "Simulators/display_service/SessionPipeService.h"

#include "Platform/com/ComRuntime.h"
#include "Platform/power/ExecutionState.h"
#include "Platform/shm/MemoryProtection.h"
#include "Platform/wmi/Wbem.h"
#include "Platform/wmi/WmiRepository.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <thread>

namespace Lumira {
namespace {

using Simulators::DisplayService::GenericPipeService;
using Simulators::DisplayService::SessionPipeService;
using Testing::First;
using Testing::MonitorCode;
using Testing::Second;

constexpr std::int32_t BrandCode = 0xC6;
constexpr std::uint32_t TogglePlatform = 0x26101E2B;
// `ES_CONTINUOUS` makes the request last until the thread's next call, and the other two flags
// keep the system and the display from going idle. Game mode is expected to set exactly this
// combination.
constexpr EXECUTION_STATE Awake = ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED;

// Waits, without sleeping, for the plug-in to become ready; its dependency 13
// becomes ready on its listener's thread.
class ReadyWaiter : public IPluginEvent {
public:
    void OnPluginState(std::uint32_t id, std::int32_t state) override
    {
        std::lock_guard lock(mutex_);
        // Once true it stays true, so a later state change cannot undo a readiness that `Wait` has
        // not yet seen.
        ready_ = ready_ || (id == PluginIds::Osd && state == IPlugin::Ready);
        changed_.notify_all();
    }
    bool Wait(IPlugin& plugin)
    {
        std::unique_lock lock(mutex_);
        // The plug-in's state is asked as well as the flag, so a plug-in that is already ready
        // ends the wait at once. After ten seconds without either, the result is false and the
        // calling test fails.
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return ready_ || plugin.GetState() == IPlugin::Ready; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ready_ = false;
};

// Runs the plug-in against two simulated pipe services: `generic_` receives the text commands and
// `session_` the PC-mode flags. Both are started before any application is built. Most tests call
// `Start`, then `ShowInput`, and compare what the services, the monitor and the platform recorded.
class OSDPluginModesTest : public Testing::OsdTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Platform::CoInitializeEx(COINIT_MULTITHREADED), S_OK);
        Platform::InstallCrypt32Module();
        ASSERT_TRUE(generic_.Start());
        ASSERT_TRUE(session_.Start());
    }
    void TearDown() override
    {
        // The listener is removed while the product still exists, as the base `TearDown` ends the
        // application. The pointer is null when a test has already taken the application down
        // itself. The services stop after the application that talks to them, and COM is released
        // last.
        if (product_ != nullptr) {
            product_->RemoveListener(EventType::Plugin, PluginIds::Osd, &waiter_);
        }
        Testing::OsdTest::TearDown();
        session_.Stop();
        generic_.Stop();
        Platform::CoUninitialize();
    }

    // The product display First shows `input`; its monitor is of type 5 (brand
    // 93) or, with `type4`, an internal panel of type 4.
    void Start(std::vector<Testing::FixtureMonitor> monitors, std::int32_t input, bool type4 = false)
    {
        Build(monitors);
        product_->Register(PluginIds::DisplayService, Testing::MakePluginFactory([](IProduct* owner) -> IPlugin* {
            return new Zentu_ServicePlugin(owner);
        }));
        // Added before `StartOsd`, so that a readiness reported during start-up is not missed.
        product_->AddListener(EventType::Plugin, PluginIds::Osd, &waiter_);
        for (std::uint32_t display : {First, Second}) {
            ddc_->SetCode(display, 96, MonitorCode{0, 21, input, {3, 17, 21}});
            ddc_->SetCode(display, 0xE1, MonitorCode{0, 0xFFFF, 5});
        }
        if (type4) {
            displays_->Amend(First, [](DisplayInfo& record) { record.outputTechnology = 0x80000000; });
            ddc_->SetCode(First, 0xE3, MonitorCode{0, 1, 0});
            ddc_->SetCode(First, 0x8D, MonitorCode{0, 2, 1});
        } else {
            ddc_->SetCode(First, BrandCode, MonitorCode{0, 255, 93});
        }
        StartOsd();
        // An immediate check of the state would race with the listener's thread, hence the wait.
        ASSERT_TRUE(waiter_.Wait(*osd_));
    }

    void ShowInput(std::int32_t input)
    {
        // The value is set before it is announced, so a read made in answer to the announcement
        // finds the new input.
        ddc_->SetCode(First, 96, MonitorCode{0, 21, input, {3, 17, 21}});
        ddc_->Announce(First, 96);
    }

    std::vector<std::string> Commands()
    {
        std::vector<std::string> texts;
        for (const auto& request : generic_.Requests()) {
            // Requests with other codes are skipped, so the tests can compare the complete list of
            // command texts in order of arrival.
            if (request.code == 15) {
                texts.push_back(request.value);
            }
        }
        return texts;
    }
    std::vector<std::uint32_t> PcModes()
    {
        std::vector<std::uint32_t> flags;
        for (const auto& record : session_.Requests()) {
            // The request number stands at byte 4 of the record and the flag at byte 12. The tests
            // expect 0 on entering game mode and 1 on returning to PC mode.
            if (GetU32(record, 4) == 1003) {
                flags.push_back(GetU32(record, 12));
            }
        }
        return flags;
    }
    // Looks up the power-button setting for one supply, "AC" or "DC". The result is -1 when the
    // class has no rows or none matches, which differs from the 0 and 1 the tests expect.
    static std::int32_t PowerButton(std::string_view supply)
    {
        const auto rows = Platform::WmiClassRows("root\\CIMV2\\power", "Win32_PowerSettingDataIndex");
        for (const auto& row : rows.value_or(std::vector<Platform::WmiRow>{})) {
            const auto& id = std::get<std::string>(*Platform::FindWmiProperty(row, "InstanceID"));
            // The supply is searched for with a backslash on both sides, so the same two letters
            // inside an identifier do not match.
            if (id.find("7648efa3") != std::string::npos && id.find(std::string("\\") + std::string(supply) + "\\") != std::string::npos) {
                return std::get<std::int32_t>(*Platform::FindWmiProperty(row, "SettingIndexValue"));
            }
        }
        return -1;
    }
    std::size_t Count(const std::string& name)
    {
        const auto names = events_.Names();
        return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
    }

    GenericPipeService generic_;
    SessionPipeService session_;
    ReadyWaiter waiter_;
};

TEST_F(OSDPluginModesTest, GameModeOnAVolumeMonitorWithOneDisplayLocksAllButTheVolume)
{
    Start({{}}, 3);
    ShowInput(17);
    EXPECT_EQ(Commands(), std::vector<std::string>{"lock -volume_off"});
    EXPECT_EQ(PcModes(), std::vector<std::uint32_t>{0});
    // The state is kept per thread and looked up under the test's own thread, so this also expects
    // the announcement to be handled on that thread.
    EXPECT_EQ(Platform::Power::ThreadExecutionStateForTest(std::this_thread::get_id()), Awake);
    EXPECT_EQ(PowerButton("AC"), 1) << "the button of a type-5 monitor is left alone";
    EXPECT_EQ(Platform::PowerPlanActivationsForTest().count, 0);
    EXPECT_EQ(Count("onGameMode"), 1u);
    EXPECT_EQ(osd_->CurrentInput(), 17);
    // The game menu's keys are reset on the product display.
    const auto writes = ddc_->Writes();
    // Searched for among all writes, because its place among the others is not part of the
    // expectation.
    EXPECT_NE(std::find(writes.begin(), writes.end(), Testing::DdcCall{First, 0xE1, 0}), writes.end());
}

TEST_F(OSDPluginModesTest, GameModeWithTwoDisplaysFiltersTheInput)
{
    Start({{}, {}}, 3);
    ShowInput(17);
    // The second display takes over, with the input devices restarted for it.
    EXPECT_EQ(Commands(), (std::vector<std::string>{"filter", "restart keyboard=0 mouse=2"}));
    EXPECT_TRUE(osd_->MultiScreenControl().IsEnabled());
}

TEST_F(OSDPluginModesTest, PcModeUndoesGameModeOnAPanelOfType4)
{
    Start({{}}, 3, true);
    ShowInput(17);
    // A panel of type 4 gets the plain "lock"; the type-5 monitor above gets "lock -volume_off".
    ASSERT_EQ(Commands(), std::vector<std::string>{"lock"});
    EXPECT_EQ(PowerButton("AC"), 0) << "switched off in game mode";
    EXPECT_EQ(PowerButton("DC"), 0);
    ShowInput(3);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"lock", "unlock"}));
    // `ES_CONTINUOUS` alone withdraws the earlier request, so the computer may go idle again.
    EXPECT_EQ(Platform::Power::ThreadExecutionStateForTest(std::this_thread::get_id()), ES_CONTINUOUS);
    // The lists hold everything since the start, so the game-mode entry 0 comes first and the
    // PC-mode entry 1 is added by going back to input 3.
    EXPECT_EQ(PcModes(), (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(PowerButton("AC"), 1) << "the button is back";
    EXPECT_EQ(PowerButton("DC"), 1);
    EXPECT_EQ(Count("onPCMode"), 1u);
    EXPECT_FALSE(osd_->MultiScreenControl().IsEnabled());
}

TEST_F(OSDPluginModesTest, AConfigurationChangeInGameModeWithOneDisplayRestartsTheInputDevices)
{
    Start({{}}, 3);
    ShowInput(17);
    const DataEventArgs changed("ConfigChanged");
    product_->RaiseData(PluginIds::Displays, &changed);
    // The lock is not sent a second time; the change adds just the restart. With one display the
    // command names keyboard 1 and mouse 1, where two displays gave 0 and 2.
    EXPECT_EQ(Commands(), (std::vector<std::string>{"lock -volume_off", "restart keyboard=1 mouse=1"}));
    EXPECT_FALSE(osd_->MultiScreenControl().IsEnabled());
    // Back on the computer's input, a change does nothing more.
    ShowInput(3);
    // Counted after the return to input 3, as that switch sends commands of its own.
    const std::size_t sent = Commands().size();
    product_->RaiseData(PluginIds::Displays, &changed);
    EXPECT_EQ(Commands().size(), sent);
}

TEST_F(OSDPluginModesTest, TheInputPollStartsOnlyWhenSwitchedOnAndOnItsPlatforms)
{
    // Reads `product_` anew at each call, so the same lambda serves both applications built by the
    // loop.
    const auto pollTimers = [&] {
        return std::count_if(product_->timers.begin(), product_->timers.end(),
                             [](const Testing::RecordedTimer& timer) { return timer.id == OSDPlugin::InputPollTimerId; });
    };
    constexpr std::uint32_t Type8Adapter = 0x27001E2B;
    for (std::uint32_t subsystem : {Testing::OtherComputer, Type8Adapter}) {
        Build({{subsystem}});
        ddc_->SetCode(First, 96, MonitorCode{0, 17, 15, {15, 17}});
        StartOsd();
        ASSERT_EQ(osd_->GetState(), IPlugin::Ready);
        EXPECT_EQ(pollTimers(), 0) << "its flag is off, even at start-up";
        osd_->SetInputPolling(true, 5000);
        // On the other computer the request to poll is accepted but starts no timer.
        EXPECT_EQ(pollTimers(), subsystem == Type8Adapter ? 1 : 0) << subsystem;
        // The base version is called because the pipe services and COM have to last for the next
        // round. Clearing `product_` afterwards keeps the fixture's own `TearDown` from using an
        // application that is gone.
        Testing::OsdTest::TearDown();
        product_ = nullptr;
    }
}

TEST_F(OSDPluginModesTest, WithoutAProductDisplayGameModeOnlySwitchesTheGameMenu)
{
    // Built without `Start`, so the real display-service plug-in is not registered and readiness
    // can be checked directly, without the waiter.
    Build({{}});
    for (std::int32_t code : {96}) {
        ddc_->SetCode(First, code, MonitorCode{0, 21, 3, {3, 17}});
    }
    // The display service of the fixture answers nothing; nothing is sent anyway.
    StartOsd();
    ASSERT_EQ(osd_->GetState(), IPlugin::Ready);
    ShowInput(17);
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(Platform::Power::ExecutionStateCallsForTest().empty());
    // The event is still raised, although no command is sent and the execution state is never
    // touched.
    EXPECT_EQ(Count("onGameMode"), 1u);
}

// Needs no application, as the function is static and works from its two arguments. The inputs
// follow each other as 3, 17, 21. After 17 comes 21, which is returned when 3 is current; when 21
// itself is current it is skipped, and the step past the end gives 3.
TEST(OSDPluginToggleTest, TheTogglePlatformsNextInputSkipsTheCurrentOne)
{
    const struct {
        std::int32_t previous, current, next;
    } cases[] = {
        {3, 3, 17},
        {17, 21, 3}, // 21 is current, and past the end counts as 3
        {17, 3, 21},
        {21, 17, 3},
        {21, 3, 3},  // past the end twice
        {99, 17, 3}, // an input outside the table stands past its end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OSDPlugin::NextToggleInput(c.previous, c.current), c.next) << c.previous << " " << c.current;
    }
}

TEST_F(OSDPluginModesTest, OnTheTogglePlatformTheToggleWritesAndWaitsForTheNextInput)
{
    Build({{TogglePlatform}});
    ddc_->SetCode(First, 96, MonitorCode{0, 21, 3, {3, 17, 21}});
    StartOsd();
    ASSERT_EQ(osd_->GetState(), IPlugin::Ready);
    // Three toggles go once round and end at the starting input 3.
    for (std::int32_t expected : {17, 21, 3}) {
        osd_->ToggleInput(0);
        EXPECT_EQ(ddc_->Writes().back(), (Testing::DdcCall{First, 96, expected}));
        // Checked straight after the call, so the plug-in has to have taken over the new input by
        // the time `ToggleInput` returns.
        EXPECT_EQ(osd_->CurrentInput(), expected);
    }
}

TEST_F(OSDPluginModesTest, ElsewhereTheToggleGoesBetweenTheComputerAndHdmi)
{
    Build({{}});
    // This monitor lists 15 and 17 and starts at 15, so two toggles write 17 and then 15, without
    // the third stop of the toggle platform.
    ddc_->SetCode(First, 96, MonitorCode{0, 21, 15, {15, 17}});
    StartOsd();
    ASSERT_EQ(osd_->GetState(), IPlugin::Ready);
    osd_->ToggleInput(0);
    EXPECT_EQ(ddc_->Writes().back(), (Testing::DdcCall{First, 96, 17}));
    osd_->ToggleInput(0);
    EXPECT_EQ(ddc_->Writes().back(), (Testing::DdcCall{First, 96, 15})) << "the computer input of this monitor";
}

} // namespace
} // namespace Lumira
