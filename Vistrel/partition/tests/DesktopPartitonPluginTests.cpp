#include "Vistrel/partition/data/DisplayKeys.h"
#include "Vistrel/partition/dispatch/DPMsgDispatcher.h"
#include "Vistrel/partition/dispatch/PartitionMessageQueue.h"
#include "Vistrel/partition/DPPlugin_Vistrel.h"
#include "Vistrel/partition/DPSync.h"
#include "Vistrel/partition/layout/MonitorWorkArea.h"
#include "Vistrel/partition/windows/DPMainWindow.h"

#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/events/SystemEventId.h"
#include "Vistrel/core/events/WinEventsHookArgs.h"
#include "Vistrel/core/events/WmNotificationArgs.h"
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/system/AppRegistryValues.h"
#include "Vistrel/core/threads/IWorkToken.h"

#include "Platform/desktop/ThreadIds.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/testsupport/TempStateRoot.h"

#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Lumira {
namespace {

// The high half holds the monitor number and the low half the adapter. The tests pass these packed
// identifiers and the plain screen numbers 1 and 2 interchangeably.
constexpr std::uint32_t First = 0x10001;  // monitor 1 on adapter 1
constexpr std::uint32_t Second = 0x10002; // monitor 1 on adapter 2

// Makes a handle with no window behind it, for tests that only follow the number into a message,
// as 0x4242 does.
HWND Handle(std::uintptr_t value) { return reinterpret_cast<HWND>(value); }

// Two screens; the first is "SDC416C" with serial "12345678", the second has
// neither text.
class Displays : public PlugInBase, public Testing::MachineDisplays {
public:
    explicit Displays(IProduct* owner) : PlugInBase(owner, PluginIds::Displays)
    {
        Amend(First, [](DisplayInfo& r) {
            r.pnpId = "SDC416C";
            r.productId = "SDC416C";
            r.serial = "12345678";
        });
        // With all three texts empty this screen has to take the fallback names, "Generic
        // Display\0000-0000" as its storage key and "Plug & Play Display (00000000)" as its older
        // label.
        Amend(Second, [](DisplayInfo& r) {
            r.pnpId.clear();
            r.productId.clear();
            r.serial.clear();
        });
    }
};

// The plug-ins' test product with binary values too.
class Product : public Testing::PluginTestProduct {
public:
    // Keyed by subkey first and value name second, the reverse of the order in which GetBinary
    // receives them.
    std::map<std::pair<std::string, std::string>, std::vector<BYTE>> binaries;
    // The hive is ignored, so a value is found under whichever root it is asked for. A missing
    // value and one larger than the buffer both give false and leave the buffer and size
    // untouched; nothing is cut short.
    bool GetBinary(std::int32_t, std::string_view name, std::span<BYTE> buffer, DWORD& size,
                   std::string_view subKey) override
    {
        const auto found = binaries.find({std::string(subKey), std::string(name)});
        if (found == binaries.end() || found->second.size() > buffer.size()) {
            return false;
        }
        std::copy(found->second.begin(), found->second.end(), buffer.begin());
        size = static_cast<DWORD>(found->second.size());
        return true;
    }
    // Called at each read of "AppPath", the folder of the window class's icon,
    // on the thread making the main window; set before the plug-in starts.
    std::function<void()> readingAppPath;
    // The hook runs before the value is looked up and on the caller's own thread, so a hook that
    // blocks holds up whatever is reading the setting.
    bool GetString(std::int32_t hive, std::string_view name, std::string& text, std::string_view subKey) override
    {
        if (name == "AppPath" && readingAppPath) {
            readingAppPath();
        }
        return PluginTestProduct::GetString(hive, name, text, subKey);
    }
};

class Events : public IDataEvent {
public:
    void OnDataEvent(std::uint32_t, const DataEventArgs* args) override
    {
        // Events can be raised on a plug-in thread while the test thread calls Take, so both sides
        // lock the list.
        std::lock_guard lock(mutex);
        std::string text = args->name;
        // Only a partition change carries a screen and a type: type 3 on screen 1 is recorded as
        // "partition_changed 1 3". Other events leave just their name, such as "dp_on_off".
        if (const auto* changed = dynamic_cast<const PartitionChangedEventArgs*>(args)) {
            text += " " + std::to_string(changed->display) + " " + std::to_string(changed->layoutType);
        }
        names.push_back(text);
    }
    std::vector<std::string> Take()
    {
        std::lock_guard lock(mutex);
        // Hands the list over and leaves an empty one, so a second call straight after returns
        // nothing.
        return std::exchange(names, {});
    }
    std::mutex mutex;
    std::vector<std::string> names;
};

// Builds the registry form of a grid: a 32-bit count, then left, top, right and bottom for each
// rectangle, so three rectangles take 4 + 3 * 16 = 52 bytes. The count is a separate argument so
// that a test can make it disagree with the rectangles that follow.
std::vector<BYTE> GridsValue(const std::vector<RECT>& rects, std::uint32_t count)
{
    std::vector<BYTE> bytes;
    auto put = [&bytes](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            // Lowest byte first, whatever the host's byte order: 0x7FFFFFFF is stored as FF FF FF
            // 7F.
            bytes.push_back(static_cast<BYTE>(v >> (8 * i)));
        }
    };
    put(count);
    for (const RECT& r : rects) {
        for (LONG v : {r.left, r.top, r.right, r.bottom}) {
            put(static_cast<std::uint32_t>(v));
        }
    }
    return bytes;
}

// Sets up everything except the partition plug-in itself, which a test makes with Start once its
// stored values are in place.
class PartitionTest : public Platform::Testing::PlatformTest {
protected:
    PartitionTest()
    {
        // These tests decide ownership themselves.
        DPSync::SetOwnerThreadsForTest(false);
        Platform::SimulatedMachine machine;
        for (int n = 1; n <= 2; ++n) {
            auto& adapter = Simulators::AddAdapter(
                machine, Simulators::MakeAdapter("gpu" + std::to_string(n), "Graphics", 0x8086, 0x9A49, 0));
            auto monitor = Simulators::MakeMonitor("m" + std::to_string(n), "NVK", static_cast<std::uint16_t>(0x4E20 + n),
                                                   "Monitor " + std::to_string(n));
            // Screen n begins where the one before it ends: n = 2 gives left 1920 and right 3840.
            adapter.outputs.push_back(
                Simulators::MakeOutput(n, RECT{1920 * (n - 1), 0, 1920 * n, 1080}, std::move(monitor)));
        }
        // Must precede SetCurrentMachine, which is handed the finished description.
        machine.adapters.front().outputs.front().primary = true;
        EXPECT_TRUE(Platform::SetCurrentMachine(machine));
        product_.Register(PluginIds::Displays,
                          Testing::MakePluginFactory([](IProduct* owner) { return new Displays(owner); }));
        // Listening begins before any plug-in exists, so the events of the start are caught as
        // well. Tests that don't want them call Take first.
        product_.AddListener(EventType::Data, PluginIds::Partition, &events_);
        // These tests read what the plug-in posts.
        DPMsgDispatcher::SetHeldForTest(true);
    }
    ~PartitionTest() override
    {
        // The product holds a plain pointer to events_, which is destroyed before product_ because
        // it is declared after it. The listener therefore has to come off here.
        product_.RemoveListener(EventType::Data, PluginIds::Partition, &events_);
        // The plug-ins go before the queue and the shared state are reset, so that nothing they
        // post or change while stopping is left over for the next test.
        product_.DeletePlugins();
        PartitionMessageQueue::Reset();
        DPSync::Destroy();
        DPSync::SetOwner(false);
        TestSystemInfo::ResetForTest();
        Platform::ResetCurrentMachine();
    }

    // Registers a factory for the wanted class, and the GetPlugin call then makes and starts the
    // plug-in. To start a second one in the same test, call DeletePlugins first, or the running
    // one may be returned.
    template <class Plugin = DesktopPartitonPlugin>
    Plugin& Start()
    {
        product_.Register(PluginIds::Partition,
                          Testing::MakePluginFactory([](IProduct* owner) { return new Plugin(owner); }));
        auto* plugin = dynamic_cast<Plugin*>(product_.GetPlugin(PluginIds::Partition));
        EXPECT_NE(plugin, nullptr);
        return *plugin;
    }

    void Store(const std::string& key, const std::string& name, const std::string& text)
    {
        product_.strings[{key, name}] = text;
    }
    std::string Stored(const std::string& key, const std::string& name)
    {
        const auto found = product_.strings.find({key, name});
        return found == product_.strings.end() ? "<none>" : found->second;
    }

    Product product_;
    Events events_;
};

TEST_F(PartitionTest, StartLoadsEachScreensStoredLayoutAndBecomesReady)
{
    Store("SDC416C\\12345678", "dp_partition", "3");
    // A stored "-1" means that no layout was chosen, so this screen ends up with the default type
    // 0.
    Store("Generic Display\\0000-0000", "dp_partition", "-1");
    auto& plugin = Start();

    // The executor here hands out no work token: the start goes on all the same.
    EXPECT_EQ(plugin.GetState(), IPlugin::Ready);
    EXPECT_EQ(plugin.GetLayoutType(1), 3);
    EXPECT_EQ(plugin.GetLayoutType(First), 3);
    EXPECT_EQ(plugin.GetLayoutType(2), 0);
    // A screen that doesn't exist gives -1, which differs from 0, the type of an undivided screen;
    // its rectangles are refused altogether.
    EXPECT_EQ(plugin.GetLayoutType(5), -1);
    DPRects rects;
    EXPECT_FALSE(plugin.GetLayoutRects(5, rects));
    // Each screen is announced once, in screen order, even the one that fell back to the default.
    EXPECT_EQ(events_.Take(), (std::vector<std::string>{"partition_changed 1 3", "partition_changed 2 0"}));

    // Each screen's custom grid falls back to one full cell.
    ASSERT_TRUE(plugin.GetTemplateRectsDefault(2, rects));
    EXPECT_EQ(rects, (DPRects{{0, 0, 1, 1}}));

    HWND window = DPMainWindow::Get();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Platform::GetClassName(window), "Lumira_DP_PLUGIN_WND_CLASS");
    EXPECT_EQ(Platform::GetWindowText(window), "Lumira_DP_Plugin_Main_Window");
    EXPECT_FALSE(Platform::IsWindowVisible(window));
    EXPECT_NE(Platform::GetWindowLongPtr(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    ASSERT_NE(DPSync::Get(), nullptr);
    EXPECT_TRUE(DPSync::Get()->IsOwnerThreadRunning());

    // Stop takes down the shared sync object and the main window too, so the handle read earlier
    // must no longer name a window.
    plugin.Stop();
    EXPECT_EQ(plugin.GetState(), IPlugin::Stopped);
    EXPECT_EQ(DPSync::Get(), nullptr);
    EXPECT_FALSE(Platform::IsWindow(window));
}

TEST_F(PartitionTest, TheMainWindowLivesOnThePluginsWindowThread)
{
    // Must be set before Start, since the window is made on whichever thread runs the start's
    // jobs. Without it this test would find the window on its own thread.
    product_.postToThreads = true;
    auto& plugin = Start();
    EXPECT_EQ(plugin.GetState(), IPlugin::Ready);
    HWND window = DPMainWindow::Get();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(Platform::GetWindowThreadProcessId(window, nullptr), Platform::GetCurrentThreadId());

    // Work for the window thread runs there, in posting order.
    std::vector<DWORD> threads;
    std::shared_ptr<IWorkToken> token;
    ASSERT_TRUE(plugin.RunOnWindowThread(
        Delegate(std::make_shared<ActionJob>(
            [&threads](ActionJob&, JobResult&, IWorkToken*) { threads.push_back(Platform::GetCurrentThreadId()); })),
        &token, PostKind::Priority));
    ASSERT_TRUE(token);
    // The job writes to a local vector by reference, so the wait is needed both before reading it
    // and before it goes out of scope.
    token->Wait(-1);
    // Comparing the whole vector also shows that the job ran exactly once.
    EXPECT_EQ(threads, std::vector<DWORD>{Platform::GetWindowThreadProcessId(window, nullptr)});

    plugin.Stop();
    EXPECT_EQ(DPMainWindow::Get(), nullptr);
    EXPECT_FALSE(Platform::IsWindow(window));
}

// Runs its action when the thread that made it ends.
struct AtThreadEnd {
    std::function<void()> action;
    ~AtThreadEnd()
    {
        // The object is made before its action is assigned, and calling an empty std::function
        // would throw from a destructor.
        if (action) {
            action();
        }
    }
};

// Two promises fix the order: `entered` says the window job is inside its read of "AppPath", and
// `release` lets it go on. In between, another thread deletes the plug-ins and must stay blocked.
// The job finishes only after the stop has given up on it, and it must then not publish its
// window.
TEST_F(PartitionTest, AWindowJobStillRunningWhenThePluginGoesKeepsItUntilTheJobEnds)
{
    product_.postToThreads = true;
    std::promise<void> entered;
    std::promise<void> release;
    auto threadEnded = std::make_shared<std::promise<void>>();
    // A std::function needs copyable captures, hence the shared future and the shared pointers in
    // place of the promise and the atomic themselves.
    product_.readingAppPath = [&entered, released = release.get_future().share(), threadEnded,
                               first = std::make_shared<std::atomic<bool>>(true)] {
        // Only the first read gets true from the exchange and blocks. A second pass would call
        // set_value on a promise already satisfied, which throws.
        if (first->exchange(false)) {
            // Being thread_local ties the destructor to the end of the window thread, the one
            // signal that the thread has really finished.
            thread_local AtThreadEnd end;
            end.action = [threadEnded] { threadEnded->set_value(); };
            entered.set_value();
            released.wait();
        }
    };
    // Every wait runs out at once: the plug-in is ready while its main window
    // is still being made, and its window thread's stop gives up on that job.
    TestClock().SetAutoAdvance(true);
    Start();
    // Deletion must not begin until the job is held at its read, or there would be no running job
    // for it to wait for.
    entered.get_future().wait();
    std::atomic<bool> gone{false};
    // Runs on its own thread because DeletePlugins returns only after `release` is set, which this
    // thread does further down.
    std::thread goer([&] {
        product_.DeletePlugins();
        gone = true;
    });
    // A plug-in that did not wait for the job would be gone by now.
    for (int i = 0; i < 10000 && !gone.load(); ++i) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(gone.load());
    release.set_value();
    goer.join();
    // The window thread, left to end on its own, is let end before the test.
    threadEnded->get_future().wait();
    TestClock().SetAutoAdvance(false);
    // The hook holds a reference to the local `entered`, so it is dropped before the test returns
    // and the fixture goes on using the product.
    product_.readingAppPath = nullptr;
    EXPECT_TRUE(gone.load());
    EXPECT_EQ(DPMainWindow::Get(), nullptr) << "the late job published its window";
}

// A plug-in whose screens without a stored layout take the columns, so that a
// text read as 0 is told from one that falls to the default.
class ColumnsByDefault : public DesktopPartitonPlugin {
public:
    static constexpr std::int32_t Default = 2;
    // Set in the constructor so that the value is in place before the start reads the stored
    // layouts.
    explicit ColumnsByDefault(IProduct* owner) : DesktopPartitonPlugin(owner) { defaultLayoutType_ = Default; }
    // The plug-in's threads call its virtual operations: they stop first.
    ~ColumnsByDefault() override { StopBeforeDestruction(); }
};

TEST_F(PartitionTest, StoredLayoutTextsAreReadAsTheirLeadingNumber)
{
    constexpr std::int32_t Default = ColumnsByDefault::Default;
    // Leading blanks are skipped and reading stops at the first character that is no digit, so "
    // 4x" is 4 and "abc" is 0. The default replaces a result of -1 and an empty text, but not
    // "-0", which is a plain 0. Numbers out of range stop at the limits: "99999999999" becomes
    // 2147483647.
    struct Case {
        const char* text;
        std::int32_t type;
    } cases[] = {
        {"12", 12},
        {" 4x", 4},
        {"abc", 0},
        {"-0", 0},
        {"-1", Default},
        {"", Default},
        {"99999999999", std::numeric_limits<std::int32_t>::max()},
        {"-99999999999", std::numeric_limits<std::int32_t>::min()},
    };
    for (const Case& c : cases) {
        Store("SDC416C\\12345678", "dp_partition", c.text);
        auto& plugin = Start<ColumnsByDefault>();
        EXPECT_EQ(plugin.GetLayoutType(1), c.type) << c.text;
        // The screen's value is written back as read.
        EXPECT_EQ(Stored("SDC416C\\12345678", "dp_partition"), std::to_string(c.type)) << c.text;
        // Without this the next round would not get a new plug-in, and the next text would never
        // be read.
        product_.DeletePlugins();
    }
}

TEST_F(PartitionTest, TheSameTypeAgainIsReappliedOnlyForTemplates)
{
    auto& plugin = Start();
    events_.Take();
    PartitionMessageQueue::TakeAll();
    // The rows run in order on one plug-in, so each depends on the row before. The second 4 and
    // the second 10 post nothing, while the second 9 and the second 31 are applied again.
    struct Case {
        std::int32_t type;
        bool applied;
    } cases[] = {{4, true}, {4, false}, {9, true}, {9, true}, {29, true}, {30, true}, {31, true}, {31, true},
                 {10, true}, {10, false}};
    for (const Case& c : cases) {
        // The type is returned even when nothing was applied, so the result does not tell whether
        // a message was posted.
        EXPECT_EQ(plugin.SetLayoutType(2, c.type), c.type);
        const auto posted = PartitionMessageQueue::TakeAll();
        if (c.applied) {
            EXPECT_EQ(posted, (std::vector<PartitionMessage>{{DP_MSG_APPLY_LAYOUT, 2, std::uint64_t(c.type), 0}}))
                << c.type;
        } else {
            EXPECT_TRUE(posted.empty()) << c.type;
        }
    }
    EXPECT_EQ(Stored("Generic Display\\0000-0000", "dp_partition"), "10");
    // Events follow a change of type, not an application: 9 and 31 were each applied twice but are
    // told once.
    EXPECT_EQ(events_.Take(), (std::vector<std::string>{"partition_changed 2 4", "partition_changed 2 9",
                                                         "partition_changed 2 29", "partition_changed 2 30",
                                                         "partition_changed 2 31", "partition_changed 2 10"}));
}

TEST_F(PartitionTest, SwitchingWritesAndTellsOnlyOnAChange)
{
    auto& plugin = Start();
    events_.Take();
    EXPECT_FALSE(plugin.IsEnabled()); // no "en_dp": off
    // Switching off what is already off must not write the setting either, so "en_dp" stays absent
    // rather than becoming "0".
    plugin.SetEnabled(false);
    EXPECT_TRUE(events_.Take().empty());
    EXPECT_EQ(Stored("", "en_dp"), "<none>");

    // The switch belongs to screen 0, which stands for the desktop as a whole; asking about screen
    // 1 gives false even while partitioning is on.
    EXPECT_TRUE(plugin.SetEnabledOn(0, true));
    EXPECT_TRUE(plugin.IsEnabledOn(0));
    EXPECT_FALSE(plugin.IsEnabledOn(1));
    EXPECT_EQ(Stored("", "en_dp"), "1");
    EXPECT_EQ(events_.Take(), std::vector<std::string>{"dp_on_off"});

    // A request for a single screen is turned down and leaves the common switch as it was.
    EXPECT_FALSE(plugin.SetEnabledOn(1, false));
    EXPECT_TRUE(plugin.IsEnabled());
    EXPECT_TRUE(events_.Take().empty());
}

TEST_F(PartitionTest, StoredOnStateIsTakenAtStart)
{
    Store("", "en_dp", "1");
    auto& plugin = Start();
    EXPECT_TRUE(plugin.IsEnabled());
    EXPECT_EQ(Stored("", "en_dp"), "1");
}

TEST_F(PartitionTest, WindowEventsBecomeMessagesOnlyWhenOnAndOwned)
{
    Store("", "en_dp", "1");
    auto& plugin = Start();
    PartitionMessageQueue::TakeAll();
    WinEventsHookArgs moved;
    moved.window = Handle(0x4242);

    // Partitioning is on at this point, so ownership is the only thing that holds the message
    // back.
    product_.OnSystemEvent(SystemEventId::LocationChanged, &moved);
    EXPECT_TRUE(PartitionMessageQueue::TakeAll().empty()) << "not the owner";

    DPSync::SetOwner(true);
    product_.OnSystemEvent(SystemEventId::MoveSizeStart, &moved);
    product_.OnSystemEvent(SystemEventId::LocationChanged, &moved);
    product_.OnSystemEvent(SystemEventId::MoveSizeEnd, &moved);
    WinEventsHookArgs noWindow;
    // A window event without a window posts nothing, which is why the six events sent as owner
    // give five messages.
    product_.OnSystemEvent(SystemEventId::MoveSizeEnd, &noWindow);
    const WmNotificationArgs setting(0x1A, 47, 11);
    product_.OnSystemEvent(SystemEventId::SettingChange, &setting);
    // Arguments of another kind do not suppress a setting change. The message is still posted,
    // with zeros where 47 and 11 stood for the call before.
    product_.OnSystemEvent(SystemEventId::SettingChange, &moved);
    EXPECT_EQ(PartitionMessageQueue::TakeAll(), (std::vector<PartitionMessage>{
                                                    {DP_MSG_MOVE_SIZE_START, 0x4242, 0, 0x4242},
                                                    {DP_MSG_WINDOW_MOVED, 0x4242, 0, 0x4242},
                                                    {DP_MSG_MOVE_SIZE_END, 0x4242, 0, 0x4242},
                                                    {DP_MSG_DISPLAYS_CHANGED, 47, 11, 0},
                                                    {DP_MSG_DISPLAYS_CHANGED, 0, 0, 0},
                                                }));

    // Ownership is kept here, so this shows that the switch alone is enough to stop the messages.
    plugin.SetEnabled(false);
    product_.OnSystemEvent(SystemEventId::MoveSizeStart, &moved);
    EXPECT_TRUE(PartitionMessageQueue::TakeAll().empty()) << "switched off";
}

TEST_F(PartitionTest, ADisplayConfigurationChangeReloadsAndTellsTheScreensLater)
{
    auto& plugin = Start();
    plugin.SetLayoutType(1, 5);
    // Written behind the plug-in's back after it stored 5 itself, so a 7 can only come from
    // reading the settings again.
    Store("SDC416C\\12345678", "dp_partition", "7");
    events_.Take();
    PartitionMessageQueue::TakeAll();
    // Drops the waits of the start, leaving only those of the change to be compared.
    TestClock().ClearSleeps();

    const DataEventArgs setting("SettingChanged");
    // A plain setting change posts the message but announces no screen; only "ConfigChanged" does
    // both.
    product_.RaiseData(PluginIds::Displays, &setting);
    EXPECT_EQ(PartitionMessageQueue::TakeAll(), (std::vector<PartitionMessage>{{DP_MSG_DISPLAYS_CHANGED, 0, 0, 0}}));
    EXPECT_TRUE(events_.Take().empty());

    const DataEventArgs config("ConfigChanged");
    product_.RaiseData(PluginIds::Displays, &config);
    EXPECT_EQ(plugin.GetLayoutType(1), 7);
    EXPECT_EQ(PartitionMessageQueue::TakeAll(), (std::vector<PartitionMessage>{{DP_MSG_DISPLAYS_CHANGED, 0, 0, 0}}));
    EXPECT_EQ(events_.Take(), (std::vector<std::string>{"partition_changed 1 7", "partition_changed 2 0",
                                                         "dp.screen_changed"}));
    // The one wait of 200 ms is recorded by the test clock.
    EXPECT_EQ(TestClock().Sleeps(), std::vector<Platform::Milliseconds>{Platform::Milliseconds(200)});
}

TEST_F(PartitionTest, SnapsCarryThePackedCellAfterTheirDelay)
{
    auto& plugin = Start();
    plugin.SetLayoutType(2, 4);
    PartitionMessageQueue::TakeAll();
    HWND window = Handle(0x77);
    // The cell data is packed with the first number in the low byte, the screen in the next and
    // the second number above: 3, screen 2 and 5 give 3 | 2 << 8 | 5 << 16 = 0x050203. On
    // undivided screen 1 the 3 is dropped, giving 0x0100 and the full-size message instead.
    plugin.SnapWindowAt(2, 3, 5, window, 10);
    plugin.SnapWindowAt(1, 3, 0, window, 0); // screen 1 is not divided
    // The packed identifier is turned into the plain screen number, so 2, screen 2 and 1 give
    // 0x010202. A delay message goes ahead of every snap here, even for a delay of 0.
    plugin.SnapWindowToCell(Second, 2, 1, window, 20);
    EXPECT_EQ(PartitionMessageQueue::TakeAll(), (std::vector<PartitionMessage>{
                                                    {DP_MSG_DELAY, 10, 0, 0},
                                                    {DP_MSG_SNAP_WINDOW, 0x77, 0x050203, 0},
                                                    {DP_MSG_DELAY, 0, 0, 0},
                                                    {DP_MSG_SNAP_WINDOW_FULL, 0x77, 0x0100, 0},
                                                    {DP_MSG_DELAY, 20, 0, 0},
                                                    {DP_MSG_SNAP_WINDOW_FULL, 0x77, 0x010202, 0},
                                                }));

    plugin.IdentifyGrids();
    plugin.ShowGridsDefault(0);
    plugin.ShowGrids(Second, 2);
    EXPECT_EQ(PartitionMessageQueue::TakeAll(), (std::vector<PartitionMessage>{
                                                    {DP_MSG_HIDE_GRIDS, 0, 1, 0},
                                                    {DP_MSG_SHOW_GRIDS, 0, 1, 0},
                                                    {DP_MSG_SHOW_GRIDS, 2, 1, 0},
                                                }));

    plugin.Stop();
    // After Stop, neither the delay nor the snap may be queued.
    plugin.SnapWindowAt(2, 3, 5, window, 10);
    EXPECT_TRUE(PartitionMessageQueue::TakeAll().empty());
}

TEST_F(PartitionTest, DisplayKeysNameEachScreen)
{
    auto& plugin = Start();
    (void)plugin;
    auto* displays = PluginAs<IDisplay>(&product_, PluginIds::Displays);
    EXPECT_EQ(GetDisplayStorageKey(displays, 1), "SDC416C\\12345678");
    EXPECT_EQ(GetDisplayStorageKey(displays, 2), "Generic Display\\0000-0000");
    // Screen 3 does not exist, yet it still gets a usable key. The older path has no such fallback
    // and is refused below.
    EXPECT_EQ(GetDisplayStorageKey(displays, 3), "Default Display");
    EXPECT_EQ(GetDisplayRegistryPath(&product_, displays, 1), "Software\\Lumira\\Norvik Vistrel\\SDC416C\\12345678");
    std::string legacy;
    ASSERT_TRUE(GetLegacyDisplayPath(&product_, displays, 1, legacy));
    // The older form joins product and serial in one key name, "SDC416C (12345678)", where the
    // current form nests the serial as a subkey.
    EXPECT_EQ(legacy, "Software\\Lumira\\Norvik Vistrel\\SDC416C (12345678)");
    EXPECT_FALSE(GetLegacyDisplayPath(&product_, displays, 3, legacy));
}

TEST_F(PartitionTest, TheRegistryGridSeedsTheCustomGridFromEitherKey)
{
    // The first rectangle is the whole area and counts towards the 3; the others are cells
    // measured against it. 960 / 1920 gives 0.5, and 961 / 1920 = 0.5005 comes out as 0.5 too,
    // which closes the one-pixel gap between the cells.
    product_.binaries[{"SDC416C\\12345678\\CustomGridFolder", "CustomGrids"}] =
        GridsValue({{0, 0, 1920, 1040}, {0, 0, 960, 1040}, {961, 0, 1920, 1040}}, 3);
    // The older label key; its count claims more rectangles than it holds.
    product_.binaries[{"Plug & Play Display (00000000)", "CustomGrids"}] =
        GridsValue({{0, 0, 1000, 1000}, {0, 0, 1000, 500}}, 0x7FFFFFFF);
    auto& plugin = Start();
    DPRects rects;
    ASSERT_TRUE(plugin.GetTemplateRectsDefault(1, rects));
    EXPECT_EQ(rects, (DPRects{{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}}));
    ASSERT_TRUE(plugin.GetTemplateRectsDefault(2, rects));
    // The value holds 4 + 2 * 16 = 36 bytes, so reading has to stop at its end and not trust the
    // count. What remains is the area and one cell, 500 / 1000 = 0.5 high.
    EXPECT_EQ(rects, (DPRects{{0, 0, 1, 0.5f}}));

    // The variant keeps no registry grid: without the files the base wrote it finds none.
    std::filesystem::remove_all(Platform::MapWindowsPath(DPSettings::DefaultDataFolder()).value());
    // Asked of a fresh object that was never started, so no grid loaded earlier can answer.
    EXPECT_FALSE(DPPlugin_Vistrel(&product_).GetStoredGridRects(1, rects, 0));
}

TEST_F(PartitionTest, TheVariantOffersItsTemplatesAndAppliesThemEverywhere)
{
    auto& plugin = Start<DPPlugin_Vistrel>();
    EXPECT_EQ(plugin.GetFeatureFlags(), 0x8004u);
    std::vector<std::int32_t> types;
    ASSERT_TRUE(plugin.GetTemplateLayoutTypes(types));
    // The order is compared too, not just which types are offered.
    EXPECT_EQ(types, (std::vector<std::int32_t>{21, 22, 23, 24, 5, 6, 7, 8, 4, 3, 25, 26, 20, 0, 29, 30, 31}));

    // No "TemplateType": every template starts as quadrants, and the type is kept.
    EXPECT_EQ(plugin.GetTemplateType(1), 4);
    // The type is kept under the older label key, not under the nested one that holds
    // "dp_partition".
    EXPECT_EQ((product_.dwords[{"SDC416C (12345678)", "TemplateType"}]), 4u);
    DPRects rects;
    ASSERT_TRUE(plugin.GetTemplateRects(2, rects, 3));
    EXPECT_EQ(rects.size(), 4u);
    EXPECT_EQ(rects[3], (DPRect{0.5f, 0.5f, 1, 1}));

    PartitionMessageQueue::TakeAll();
    EXPECT_EQ(plugin.GetCurrentTemplateType(), 29);
    // Setting a template on one screen sets it on all: screen 2 reports 30 as well, and each
    // screen gets its own message.
    EXPECT_EQ(plugin.SetLayoutType(1, 30), 30);
    EXPECT_EQ(plugin.GetCurrentTemplateType(), 30);
    EXPECT_EQ(plugin.GetLayoutType(1), 30);
    EXPECT_EQ(plugin.GetLayoutType(2), 30);
    EXPECT_EQ(PartitionMessageQueue::TakeAll(), (std::vector<PartitionMessage>{{DP_MSG_APPLY_LAYOUT, 1, 30, 0},
                                                                              {DP_MSG_APPLY_LAYOUT, 2, 30, 0}}));
    plugin.ShowGrids(0, 0);
    EXPECT_EQ(plugin.GetCurrentTemplateType(), 30);
    // Template numbers 1 to 3 stand for types 29 to 31, so 3 selects 31, while the 0 passed before
    // left 30 in place.
    plugin.ShowGrids(0, 3);
    EXPECT_EQ(plugin.GetCurrentTemplateType(), 31);

    // Four columns unless one layout type is asked for.
    rects = {{1, 1, 1, 1}, {2, 2, 2, 2}};
    // The list is request and result in one. Two entries are not taken as a request for a layout,
    // so they are replaced by the four columns.
    ASSERT_TRUE(plugin.GetDefaultGrid(1, rects));
    EXPECT_EQ(rects, (DPRects{{0, 0, 0.25f, 1}, {0.25f, 0, 0.5f, 1}, {0.5f, 0, 0.75f, 1}, {0.75f, 0, 1, 1}}));
    // A single entry carries the wanted layout type in its left field, here 17, which yields a
    // split at 0.67.
    rects = {{17, 0, 0, 0}};
    ASSERT_TRUE(plugin.GetDefaultGrid(1, rects));
    EXPECT_EQ(rects, (DPRects{{0, 0, 0.67f, 1}, {0.67f, 0, 1, 1}}));

    // The flag alone does not switch partitioning on without the product's adapter.
    plugin.SetEnabled(true);
    EXPECT_FALSE(plugin.IsEnabled());
}

TEST_F(PartitionTest, PixelRectanglesBecomeFractionsOfTheScreensWorkArea)
{
    Start();
    auto* displays = PluginAs<IDisplay>(&product_, PluginIds::Displays);
    Platform::MONITORINFOEXA info;
    ASSERT_TRUE(GetDisplayMonitorInfo(displays, 2, info));
    EXPECT_EQ(info.rcMonitor, (RECT{1920, 0, 3840, 1080}));
    // Taken from the monitor data rather than written out, so the check holds whatever space the
    // work area leaves free.
    const RECT& work = info.rcWork;
    DPRects fractions;
    // Offsets count from the work area's own corner, not from the desktop's origin. In an area
    // 1920 wide the second rectangle begins at pixel 961, and 961 / 1920 = 0.5005 comes out as
    // 0.5.
    ASSERT_TRUE(RectsToFractions(displays, 2, {work, {work.left + (work.right - work.left) / 2 + 1, work.top,
                                                      work.right, work.bottom}},
                                 fractions));
    EXPECT_EQ(fractions, (DPRects{{0, 0, 1, 1}, {0.5f, 0, 1, 1}}));
    EXPECT_FALSE(GetDisplayMonitorInfo(displays, 3, info));
    EXPECT_FALSE(RectsToFractions(displays, 3, {work}, fractions));
}

// Registering a window class needs a procedure; these windows have no behaviour of their own.
LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Platform::DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(PartitionTest, TheVariantSnapsUntitledWindowsButNotItsOwnOrKnownTools)
{
    auto titles = Platform::RegistryKey::Create(HKEY_LOCAL_MACHINE, AppKeyPath);
    ASSERT_TRUE(titles.has_value());
    // Stored as a list with one title per entry, and written before the plug-in starts.
    ASSERT_TRUE(titles->SetMultiString("NoSnapWindowTitles",
                                       std::vector<std::string>{"Maker Tool", "Maker Tool Updater"}));
    auto& plugin = Start<DPPlugin_Vistrel>();
    for (const char* name : {"Notepad", "Progman"}) {
        WNDCLASSEX windowClass;
        windowClass.lpfnWndProc = Proc;
        windowClass.lpszClassName = name;
        ASSERT_NE(Platform::RegisterClassEx(windowClass), 0);
    }
    // Titles are compared whole and with case: "Maker Tool" is refused, but "maker tool" and
    // "Maker Tool 2" pass. "Maker Tool Updater" is refused through its own entry. An empty title
    // is fine for "Notepad", while "Progman" is refused by its class.
    struct Case {
        const char* className;
        const char* title;
        bool snappable;
    } cases[] = {
        {"Notepad", "", true},          {"Notepad", "Untitled - Notepad", true}, {"Notepad", "Form1", false},
        {"Notepad", "form1", true},     {"Notepad", "Microsoft Store", false},   {"Notepad", "Maker Tool", false},
        {"Notepad", "Maker Tool Updater", false}, {"Notepad", "maker tool", true}, {"Notepad", "Maker Tool 2", true},
        {"Progman", "", false},
    };
    for (const Case& c : cases) {
        HWND window = Platform::CreateWindowEx(0, c.className, c.title, 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                               nullptr);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(plugin.IsSnappableWindow(window), c.snappable) << c.className << " " << c.title;
        Platform::DestroyWindow(window);
    }
}

// Without the machine setting, or with a plain text in its place, no tool's title is refused.
TEST_F(PartitionTest, TheVariantRefusesNoToolTitlesWithoutTheirSetting)
{
    WNDCLASSEX windowClass;
    windowClass.lpfnWndProc = Proc;
    windowClass.lpszClassName = "Notepad";
    ASSERT_NE(Platform::RegisterClassEx(windowClass), 0);
    // One window serves both cases, so only the setting differs between them.
    HWND tool = Platform::CreateWindowEx(0, "Notepad", "Maker Tool", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                         nullptr);
    ASSERT_NE(tool, nullptr);
    // The order matters: the text written for the second case stays in the registry, so the case
    // without a value has to come first.
    const struct {
        const char* name;
        bool plainText;
    } cases[] = {{"no value", false}, {"a text, not a list", true}};
    for (const auto& c : cases) {
        if (c.plainText) {
            auto key = Platform::RegistryKey::Create(HKEY_LOCAL_MACHINE, AppKeyPath);
            ASSERT_TRUE(key.has_value());
            ASSERT_TRUE(key->SetString("NoSnapWindowTitles", "Maker Tool"));
        }
        auto& plugin = Start<DPPlugin_Vistrel>();
        EXPECT_TRUE(plugin.IsSnappableWindow(tool)) << c.name;
        product_.DeletePlugins();
    }
    Platform::DestroyWindow(tool);
}

TEST_F(PartitionTest, TheVariantKeepsEachMonitorsTemplatesInItsFileAcrossRuns)
{
    {
        auto& plugin = Start<DPPlugin_Vistrel>();
        const auto file = Platform::MapWindowsPath(DPSettings::DefaultDataFolder() +
                                                   "\\NKVL\\dp_setting_SDC416C (12345678).xml");
        ASSERT_TRUE(file.has_value());
        const auto text = Platform::ReadWholeFile(*file);
        ASSERT_TRUE(text.has_value());
        // Checks the text as it lies in the file, tabs and line break included, so a change of
        // layout in the writer fails here even if reading still works.
        EXPECT_NE(text->find("<custom2>\n\t\t<grid left=\"0\" top=\"0\" right=\"0.5\" bottom=\"0.5\" />"),
                  std::string::npos);

        // A template changed in this run is written at once.
        plugin.SetTemplateRects(1, DPRects{{0, 0, 1.0f / 3.0f, 1}, {1.0f / 3.0f, 0, 1, 1}}, 2);
        // Ends the first run, so that what the second one knows has to come from storage.
        product_.DeletePlugins();
    }
    // Empties the stored numbers so that a "TemplateType" written by the second run would show up
    // in the last check.
    product_.dwords.clear();
    auto& plugin = Start<DPPlugin_Vistrel>();
    DPRects rects;
    ASSERT_TRUE(plugin.GetTemplateRects(1, rects, 2));
    ASSERT_EQ(rects.size(), 2u);
    // One third is kept with six decimals, so 0.333333 comes back and not 1.0f / 3.0f. The two are
    // about 11 float steps apart, more than the 4 this comparison allows.
    EXPECT_FLOAT_EQ(rects[0].right, 0.333333f);
    // Loaded, not seeded: the template type is not written again.
    EXPECT_FALSE(product_.dwords.contains({"SDC416C (12345678)", "TemplateType"}));
}

} // namespace
} // namespace Lumira
