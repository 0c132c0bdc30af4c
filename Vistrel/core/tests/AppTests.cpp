/*
 * Drives a real App around a logging product and checks what comes out of it. The fixture gives
 * App a callback that builds the product with a preferences and a context menu plug-in, whose
 * answers and start the tests control. A test then starts the app, raises data events or feeds
 * window messages straight into it, and reads the outcome from the step log, the commands waiting
 * for the main window, the refresh counter or a system event recorder. The window belongs to the
 * test thread, so posted commands stay queued until the test fetches them.
 */
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/events/DeviceBroadcast.h"
#include "Vistrel/core/plugins/IContextMenu.h"
#include "Vistrel/core/plugins/IPreference.h"
#include "Vistrel/core/events/ISystemEvent.h"
#include "Vistrel/core/events/SystemEventId.h"
#include "Vistrel/core/tests/CoreTestWindows.h"
#include "Vistrel/core/tests/TestProduct.h"

#include "Platform/testsupport/BoundedRun.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Lumira {
namespace {

using Testing::StepLog;
using Testing::TestProduct;

// Only the task tray menu answer matters here; the other overrides are inert and just complete the
// interface. The answer is fixed at construction, so a test has to set the fixture's preference_
// before the plug-in is first requested.
class PreferencesPlugin : public PlugInBase, public IPreference {
public:
    PreferencesPlugin(IProduct* owner, bool answer) : PlugInBase(owner, PluginIds::Preferences), answer_(answer) {}
    bool GetTaskTrayMenu() override { return answer_; }
    void SetTransparency(std::int32_t) override {}
    std::int32_t GetTransparency() override { return 0; }
    void SetTransparencyRange(std::int32_t, std::int32_t) override {}
    std::int32_t GetTransparencyRange(std::int32_t&, std::int32_t&) override { return 0; }
    bool SetRunAtStartup(bool) override { return false; }
    bool GetRunAtStartup() override { return false; }
    bool SetContextMenu(bool) override { return false; }
    bool GetContextMenu() override { return false; }
    bool SetAlwaysOnTop(bool) override { return false; }
    bool GetAlwaysOnTop() override { return false; }
    bool SetAppSyncMessaging(bool) override { return false; }
    bool GetAppSyncMessaging() override { return false; }
    bool SetAutoPivot(bool) override { return false; }
    bool GetAutoPivot() override { return false; }
    bool SetTaskTrayMenu(bool) override { return false; }
    bool SetEnableShortcut(bool) override { return false; }
    bool GetEnableShortcut() override { return false; }
    bool SetShortcutName(std::string_view) override { return false; }
    bool SetShortcutDescription(std::string_view) override { return false; }
    bool SetEnableAutoUpdate(bool) override { return false; }
    bool GetEnableAutoUpdate() override { return false; }

private:
    bool answer_;
};

// Counts its refreshes in the fixture's counter and lets a test hold up its start. It keeps a
// reference to that counter, so the fixture has to outlive the plug-in.
class ContextMenuPlugin : public PlugInBase, public IContextMenu {
public:
    ContextMenuPlugin(IProduct* owner, int& refreshes, std::function<void()> onStart)
        : PlugInBase(owner, PluginIds::ContextMenu), refreshes_(refreshes), onStart_(std::move(onStart))
    {
    }
    std::int32_t SetReady() override
    {
        // Calling an empty std::function throws, and most tests set no hook. The hook runs before
        // the state change below, so a blocked hook holds the menu short of announcing its start.
        if (onStart_) {
            onStart_();
        }
        ChangeState(Starting);
        return PlugInBase::SetReady();
    }
    void Refresh() override { ++refreshes_; }
    void SetOwnerWindow(std::uint64_t) override {}

private:
    int& refreshes_;
    std::function<void()> onStart_;
};

// Stores each event as (id, window message), so a test can check both which events were raised and
// that the original message travelled with them.
struct SystemRecorder : ISystemEvent {
    void OnSystemEvent(std::uint32_t id, const SystemEventArgs* args) override
    {
        // dynamic_cast of a null pointer gives null, so an event without arguments, or with
        // arguments of another type, is recorded with message 0.
        const auto* message = dynamic_cast<const WmNotificationArgs*>(args);
        events.push_back({id, message ? message->message : 0u});
    }
    std::vector<std::pair<std::uint32_t, UINT>> events;
};

// Holds the app, its window and the knobs the plug-ins read. Nothing is started in SetUp; each
// test calls Init itself if it needs a product.
class AppTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        window_ = Testing::MakeTestWindow();
        // The callback runs in Init, not here, so product_ and owner_ are null until then. App
        // owns the product; product_ is a borrowed pointer that dangles once Exit has destroyed
        // the product.
        app_ = std::make_unique<App>([this](App& owner) {
            auto product = std::make_unique<TestProduct>(&owner, log_);
            product_ = product.get();
            owner_ = &owner;
            product->AddFactory(PluginIds::Preferences, Testing::MakeFactory([this](IProduct* o) -> IPlugin* {
                // preference_ is read when the factory runs, which is at the first GetPlugin. A
                // test may therefore still change it after Init, and the same holds for startMenu_
                // below.
                return new PreferencesPlugin(o, preference_);
            }));
            product->AddFactory(PluginIds::ContextMenu, Testing::MakeFactory([this](IProduct* o) -> IPlugin* {
                return new ContextMenuPlugin(o, refreshes_, startMenu_);
            }));
            return product;
        });
        // The product's window thread is placed on this window during Init, so it has to be set
        // first.
        app_->SetMainWindow(window_);
    }
    void TearDown() override
    {
        // Several tests have already called Exit; a second call has to be harmless.
        app_->Exit();
        // Destroyed here and not with the members: refreshes_ is declared after app_, so it would
        // end first while the menu plug-in still refers to it.
        app_.reset();
        // Clears what is still queued for this thread, so nothing is left for the next test's
        // window.
        Testing::PumpMessages();
    }

    // The WM_COMMAND messages waiting for the main window, as (command, flag).
    std::vector<std::pair<WPARAM, LPARAM>> PostedCommands()
    {
        std::vector<std::pair<WPARAM, LPARAM>> commands;
        MSG msg;
        // The filter takes WM_COMMAND alone and PM_REMOVE empties the queue of it, so each call
        // returns just the commands posted since the previous call.
        while (Platform::PeekMessage(&msg, window_, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
            commands.emplace_back(msg.wParam, msg.lParam);
        }
        return commands;
    }

    StepLog log_;
    HWND window_ = nullptr;
    std::unique_ptr<App> app_;
    TestProduct* product_ = nullptr;
    App* owner_ = nullptr;
    bool preference_ = true;
    int refreshes_ = 0;
    // Run first by the context menu's start.
    std::function<void()> startMenu_;
};

TEST_F(AppTest, InitMakesAndStartsTheProductAndExitShutsItDownAndEndsTheTray)
{
    EXPECT_EQ(GetProduct(), nullptr);
    // The tray's thread exists from App's construction on, before there is a product.
    EXPECT_TRUE(app_->GetTaskTray().HasThread());
    app_->Init();
    ASSERT_NE(product_, nullptr);
    EXPECT_EQ(owner_, app_.get());
    EXPECT_EQ(GetProduct(), product_);
    EXPECT_EQ(product_->GetApp(), app_.get());
    EXPECT_EQ(product_->GetRunState(), IProduct::Running);
    // The product's window thread sits on the App's main window.
    ASSERT_NE(product_->GetMainWindowThread(), nullptr);
    EXPECT_EQ(product_->GetMainWindowThread()->GetWindow(), window_);

    // A repeated Init has to keep the product it already made.
    app_->Init();
    EXPECT_EQ(GetProduct(), product_);

    app_->Exit();
    EXPECT_EQ(GetProduct(), nullptr);
    EXPECT_EQ(app_->GetProduct(), nullptr);
    EXPECT_FALSE(app_->GetTaskTray().HasThread());
    auto steps = log_.Steps();
    // The cookies load on the worker while the start goes on, and save before the worker ends.
    auto load = std::find(steps.begin(), steps.end(), "load cookies");
    auto save = std::find(steps.begin(), steps.end(), "save cookies");
    // A step that was not logged gives end(), which precedes nothing, so this comparison also
    // fails if the cookies were never loaded.
    EXPECT_LT(load, save);
    EXPECT_LT(save, std::find(steps.begin(), steps.end(), "destroy"));
    const std::vector<std::string> order{"construct", "initialize", "shutdown", "destroy"};
    std::vector<std::string> lifecycle;
    // The cookie steps come from the worker and have no fixed place relative to "initialize", so
    // the lifecycle steps are filtered out and compared alone.
    for (const std::string& step : steps) {
        if (std::find(order.begin(), order.end(), step) != order.end()) {
            lifecycle.push_back(step);
        }
    }
    EXPECT_EQ(lifecycle, order);
}

TEST_F(AppTest, ExitWithoutAProductOnlyEndsTheTraysThread)
{
    app_->Exit();
    EXPECT_FALSE(app_->GetTaskTray().HasThread());
    // An empty log shows that the product callback did not run: constructing a product would have
    // logged "construct".
    EXPECT_TRUE(log_.Steps().empty());
    EXPECT_FALSE(app_->ShowBalloon("title", "text", 0));
}

TEST_F(AppTest, HandlesByKind)
{
    // Starts from a non-null dummy so that the null written for the second window below is
    // distinguishable from a handle left untouched.
    HWND handle = reinterpret_cast<HWND>(std::intptr_t{1});
    EXPECT_TRUE(app_->GetHandle(IApp::MainWindowHandle, handle));
    EXPECT_EQ(handle, window_);
    // A known kind succeeds even when no such window was set; the answer is then a null handle.
    EXPECT_TRUE(app_->GetHandle(IApp::SecondWindowHandle, handle));
    EXPECT_EQ(handle, nullptr);
    handle = window_;
    // An unknown kind fails and must leave the caller's handle as it was.
    EXPECT_FALSE(app_->GetHandle(3, handle));
    EXPECT_EQ(handle, window_);
}

TEST_F(AppTest, CommandsArePostedToTheMainWindowWithTheirFlag)
{
    // No Init here: posting needs the main window but no product. The command number goes into
    // wParam and the argument into lParam, so the 1 arrives as (14213, 1).
    EXPECT_TRUE(app_->PostTrayMenuCommand(1));
    EXPECT_TRUE(app_->PostShowCommand(0));
    EXPECT_EQ(PostedCommands(), (std::vector<std::pair<WPARAM, LPARAM>>{{14213, 1}, {14214, 0}}));
}

TEST_F(AppTest, BalloonsAreTheTraysAndAnswerFalse)
{
    // The answer is false although the tray's thread is running, with or without a title.
    EXPECT_FALSE(app_->ShowBalloon("title", "text", 2000));
    EXPECT_FALSE(app_->ShowBalloon("", "text", 2000));
}

TEST_F(AppTest, OnlyTheExactTaskTrayMenuEventOfThePreferencesPostsItsAnswer)
{
    app_->Init();
    preference_ = false;
    // Made at start-up, as the shell makes them; the event's source is live.
    ASSERT_NE(product_->GetPlugin(PluginIds::Preferences), nullptr);
    ASSERT_NE(product_->GetPlugin(PluginIds::ContextMenu), nullptr);
    // One name too long, one a character short and one in other case: a prefix or case-insensitive
    // comparison would let one of them through.
    for (const char* name : {"task_tray_menu_x", "task_tray_men", "TASK_TRAY_MENU"}) {
        DataEventArgs args(name);
        product_->RaiseData(PluginIds::Preferences, &args);
    }
    EXPECT_TRUE(PostedCommands().empty());

    DataEventArgs exact("task_tray_menu");
    product_->RaiseData(PluginIds::Preferences, &exact);
    // Reading the queue also empties it, so the check after the next raise sees new commands
    // alone. The 0 is preference_, set to false above.
    EXPECT_EQ(PostedCommands(), (std::vector<std::pair<WPARAM, LPARAM>>{{14213, 0}}));
    // The same event from another plug-in is not listened to.
    product_->RaiseData(7, &exact);
    EXPECT_TRUE(PostedCommands().empty());
    // Every event of the preferences plug-in refreshed the context menu.
    EXPECT_EQ(refreshes_, 4);
}

TEST_F(AppTest, APreferenceEventWhileAnotherThreadMakesTheContextMenuNeitherWaitsForItNorMakesIt)
{
    app_->Init();
    ASSERT_NE(product_->GetPlugin(PluginIds::Preferences), nullptr);
    // The menu's start announces itself, as every start does, once the
    // preference event below is being delivered.
    std::promise<void> delivering;
    // Blocks inside the menu's start, so the making on the other thread is unfinished until the
    // event is under way.
    startMenu_ = [&] { delivering.get_future().wait(); };
    std::thread maker([this] { product_->GetPlugin(PluginIds::ContextMenu); });
    struct Delivering : IDataEvent {
        std::promise<void>* signal;
        void OnDataEvent(std::uint32_t, const DataEventArgs*) override { signal->set_value(); }
    } signal;
    signal.signal = &delivering;
    product_->AddListener(EventType::Data, PluginIds::Preferences, &signal);
    DataEventArgs exact("task_tray_menu");
    // Were the handler to wait for the menu while the menu waits for this delivery, neither could
    // go on; the time limit turns that deadlock into a failure.
    Platform::Testing::ReturnsInTime("the handler waits for the menu",
                                     [&] { product_->RaiseData(PluginIds::Preferences, &exact); });
    maker.join();
    // Has to go before the second raise below, because setting the same promise twice throws, and
    // before the listener leaves scope.
    product_->RemoveListener(EventType::Data, PluginIds::Preferences, &signal);
    EXPECT_EQ(PostedCommands(), (std::vector<std::pair<WPARAM, LPARAM>>{{14213, 1}}));
    // The menu was not finished when the event came, so it was skipped instead of being waited for
    // or made.
    EXPECT_EQ(refreshes_, 0);
    product_->RaiseData(PluginIds::Preferences, &exact);
    EXPECT_EQ(refreshes_, 1) << "the menu made meanwhile hears the next event";
}

TEST_F(AppTest, AfterExitDataEventsAndWindowMessagesAreIgnored)
{
    app_->Init();
    TestProduct* product = product_;
    app_->Exit();
    EXPECT_NE(product, nullptr);
    // The window outlives the product, so messages and events can still arrive; both entry points
    // have to return without using the destroyed product.
    app_->OnWindowMessage(WM_DISPLAYCHANGE, 0, 0);
    DataEventArgs exact("task_tray_menu");
    app_->OnDataEvent(PluginIds::Preferences, &exact);
    EXPECT_TRUE(PostedCommands().empty());
}

// One row of the message table. `what` becomes part of the test's name, so it must be unique and
// made of letters and digits; an empty `events` means the message raises nothing.
struct MessageCase {
    const char* what;
    UINT message;
    WPARAM wParam;
    std::optional<DWORD> deviceType; // a broadcast header of that type in lParam
    std::vector<std::uint32_t> events;
};

class WindowMessageTable : public AppTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(WindowMessageTable, RaisesTheMatchingSystemEvents)
{
    const MessageCase& c = GetParam();
    app_->Init();
    SystemRecorder recorder;
    // One recorder listens on ids 0 to 39, beyond the highest expected id of 29, so unexpected
    // events show up too and the order across ids is kept.
    for (std::uint32_t id = 0; id < 40; ++id) {
        product_->AddListener(EventType::System, id, &recorder);
    }
    // Only the device type is filled in. The header lives on this frame, which is enough because
    // OnWindowMessage is called directly and not posted.
    DEV_BROADCAST_HDR header;
    LPARAM lParam = 0;
    if (c.deviceType) {
        header.dbch_devicetype = *c.deviceType;
        lParam = reinterpret_cast<LPARAM>(&header);
    }
    app_->OnWindowMessage(c.message, c.wParam, lParam);
    std::vector<std::pair<std::uint32_t, UINT>> expected;
    for (std::uint32_t id : c.events) {
        expected.emplace_back(id, c.message);
    }
    // Compares order as well as content: a device arrival must give 19 and then 22, both carrying
    // WM_DEVICECHANGE.
    EXPECT_EQ(recorder.events, expected);
}

// The rows sit on the edges of the accepted ranges: commands 0x3400 to 0x3720 pass and 0x3721 does
// not, service messages 4025 to 4124 pass and 4125 does not. 0x13400 has the low word 0x3400 but a
// notification code of 1 in its high word, and is refused.
INSTANTIATE_TEST_SUITE_P(
    Messages, WindowMessageTable,
    ::testing::Values(
        MessageCase{"SettingChange", WM_SETTINGCHANGE, 0, {}, {15}},
        MessageCase{"DisplayChange", WM_DISPLAYCHANGE, 0, {}, {1}},
        MessageCase{"FirstCommand", WM_COMMAND, 0x3400, {}, {17}},
        MessageCase{"LastCommand", WM_COMMAND, 0x3720, {}, {17}},
        MessageCase{"CommandPastTheRange", WM_COMMAND, 0x3721, {}, {}},
        MessageCase{"CommandWithNotificationCode", WM_COMMAND, 0x13400, {}, {}},
        MessageCase{"PowerBroadcast", WM_POWERBROADCAST, 7, {}, {3}},
        MessageCase{"DeviceArrival", WM_DEVICECHANGE, 0x8000, 5u, {19, 22}},
        MessageCase{"DeviceRemoval", WM_DEVICECHANGE, 0x8004, 5u, {20, 23}},
        MessageCase{"DeviceOfAnotherType", WM_DEVICECHANGE, 0x8000, 3u, {}},
        MessageCase{"DeviceQueryRemove", WM_DEVICECHANGE, 0x8001, 5u, {}},
        MessageCase{"DeviceWithoutHeader", WM_DEVICECHANGE, 0x8000, {}, {}},
        MessageCase{"SessionChange", WM_WTSSESSION_CHANGE, 0, {}, {2}},
        MessageCase{"DpiChanged", WM_DPICHANGED, 0, {}, {4}},
        MessageCase{"HotKey", WM_HOTKEY, 1, {}, {18}},
        MessageCase{"FirstServiceMessage", 4025, 0, {}, {5}},
        MessageCase{"LastServiceMessage", 4124, 0, {}, {5}},
        MessageCase{"PastTheServiceMessages", 4125, 0, {}, {}},
        MessageCase{"App3005", WM_APP + 3005, 0, {}, {26}},
        MessageCase{"App3006", WM_APP + 3006, 0, {}, {28}},
        MessageCase{"App3007", WM_APP + 3007, 0, {}, {29}},
        MessageCase{"QueryEndSession", WM_QUERYENDSESSION, 0, {}, {}},
        MessageCase{"EndSession", WM_ENDSESSION, 0, {}, {}}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.what); });

TEST_F(AppTest, TimerMessagesRunTheProductsTimersWithoutReachingListeners)
{
    app_->Init();
    SystemRecorder recorder;
    product_->AddListener(EventType::System, SystemEventId::Timer, &recorder);
    int ran = 0;
    TimerToken token;
    product_->SetTimer(0, 50, true, std::make_shared<ActionJob>([&](auto&, auto&, auto*) { ++ran; }), &token);
    // The message is fed in by hand with the token's timer id, so no time has to pass and one
    // message gives exactly one run.
    app_->OnWindowMessage(WM_TIMER, token.GetTimerId(), 0);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(recorder.events.empty());
}

} // namespace
} // namespace Lumira
