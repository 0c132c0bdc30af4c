#include "Vistrel/plugins/displays/DisplaysManager.h"

#include "Vistrel/core/events/SystemEventId.h"
#include "Vistrel/core/events/WmNotificationArgs.h"
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/plugins/displays/DisplayChangeEventArgs.h"
#include "Vistrel/plugins/testing/DdcWorkerGate.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Platform/desktop/HotKeys.h"
#include "Platform/display/DisplayDevices.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/MachineBuilders.h"
#include "Simulators/machine/RegistrySeeds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace Lumira {
namespace {

using namespace Platform;
using Simulators::AddAdapter;
using Simulators::MakeAdapter;
using Simulators::MakeOutput;

// The serial number is set after the monitor has been made, so the EDID has to be rebuilt to carry
// it; the plug-in's serials and uids come from there.
MachineMonitor Monitor(const std::string& id, std::uint16_t product, const std::string& model, std::uint32_t serial,
                       const std::string& driverIndex)
{
    auto monitor = Simulators::MakeMonitor(id, "NVK", product, model);
    monitor.serialNumber = serial;
    monitor.driverIndex = driverIndex;
    RebuildEdid(monitor);
    return monitor;
}

// The names of the data events of plug-in 3, in order.
class EventRecorder : public IDataEvent {
public:
    void OnDataEvent(std::uint32_t, const DataEventArgs* args) override
    {
        // Events can arrive on the plug-in's own thread when jobs are posted to threads, while the
        // test reads from its thread.
        std::lock_guard lock(mutex);
        names.push_back(args->name);
        // Other events leave the list alone, so changes holds what the latest configuration event
        // reported.
        if (const auto* config = dynamic_cast<const DispConfigChangedEventArgs*>(args)) {
            changes = config->changes;
        }
    }
    // Returns a copy made under the lock, so the caller can compare it while further events
    // arrive.
    std::vector<std::string> Names()
    {
        std::lock_guard lock(mutex);
        return names;
    }

    std::mutex mutex;
    std::vector<std::string> names;
    DisplaysManager::ChangeList changes;
};

// The plug-ins' product, telling the test when a listener goes.
class Product : public Lumira::Testing::PluginTestProduct {
public:
    std::function<void(EventType type, std::uint32_t id)> removing;
    void RemoveListener(EventType type, std::uint32_t id, IEvent* listener) override
    {
        if (removing) {
            removing(type, id);
        }
        PluginTestProduct::RemoveListener(type, id, listener);
    }
};

class DisplaysManagerTest : public Platform::Testing::PlatformTest {
protected:
    // The recorder is declared after the product and is destroyed before it. Without this removal
    // the product would still hold a pointer to it while shutting the plug-in down.
    ~DisplaysManagerTest() override
    {
        product_.RemoveListener(EventType::Data, DisplaysManager::Id, &events_);
    }

    MachineAdapter& Adapter() { return machine_.adapters.front(); }

    // Adds the adapter only. Outputs are added by each case before Start, because Start hands the
    // machine over as it is then.
    void SetUp() override { AddAdapter(machine_, MakeAdapter("gpu", "Graphics", 0x10DE, 0x2206, 0)); }

    // Lays the machine out with its registry and starts the plug-in on it.
    DisplaysManager& Start()
    {
        // The plug-in looks at the displays as it starts, so the machine and the registry entries
        // that go with it must be in place first.
        ASSERT_TRUE_OR_THROW(SetCurrentMachine(machine_));
        ASSERT_TRUE_OR_THROW(Simulators::SeedMachineRegistry(machine_));
        // Registering only supplies the factory; GetPlugin below runs it, and manager_ is null
        // until then. The listener is added in between so that an event raised during the start
        // would be recorded too. Cases that expect an empty list rely on there being none.
        product_.Register(DisplaysManager::Id, Lumira::Testing::MakePluginFactory([this](IProduct* owner) -> IPlugin* {
                              manager_ = new DisplaysManager(owner);
                              return manager_;
                          }));
        product_.AddListener(EventType::Data, DisplaysManager::Id, &events_);
        product_.GetPlugin(DisplaysManager::Id);
        return *manager_;
    }

    // GoogleTest's ASSERT macros return from a void function, which Start, returning a reference,
    // is not. An exception ends the case instead.
    static void ASSERT_TRUE_OR_THROW(bool ok)
    {
        if (!ok) {
            throw std::runtime_error("machine could not be laid out");
        }
    }

    // Works for writing as well as reading, because the lookup adds an empty entry for a name that
    // is missing.
    std::string& Stored(const std::string& name) { return product_.strings[{"", name}]; }
    bool HasStored(const std::string& name) const { return product_.strings.count({"", name}) != 0; }

    // Two monitors, A (0x10001) and B (0x10002), one per source.
    void UseTwoMonitors()
    {
        // Model code and serial together give the uids used below: NVK0A0A (11) for this monitor
        // and NVK0B0B (22) for the next.
        Adapter().outputs.push_back(MakeOutput(1, RECT{0, 0, 1920, 1080}, Monitor("a", 0x0A0A, "Alpha", 11, "0001")));
        Adapter().outputs.push_back(MakeOutput(2, RECT{1920, 0, 3840, 1080}, Monitor("b", 0x0B0B, "Beta", 22, "0002")));
    }

    SimulatedMachine machine_;
    Product product_;
    EventRecorder events_;
    // Owned by the product.
    DisplaysManager* manager_ = nullptr;
};

// The low word is the source number and the high word the monitor's place on that source, both
// counted from 1. These are the first monitors of sources 1 and 2.
constexpr std::uint32_t A = 0x10001;
constexpr std::uint32_t B = 0x10002;

TEST_F(DisplaysManagerTest, MonitorsAreNumberedBySourceAndPlaceAndDescribedByTheirEdid)
{
    auto unattached = Monitor("gone", 0x0C0C, "Gone", 1, "0003");
    unattached.attached = false;
    auto first = MakeOutput(1, RECT{0, 0, 1920, 1080}, unattached);
    first.monitors.push_back(Monitor("a", 0x0A0A, "Alpha", 42, "0001"));
    first.primary = true;
    Adapter().outputs.push_back(first);
    Adapter().outputs.push_back(MakeOutput(2, RECT{1920, 0, 3840, 1080}, Monitor("b", 0x0B0B, "Beta", 7, "0002")));
    auto& manager = Start();

    std::vector<DisplayInfo> all;
    ASSERT_TRUE(manager.GetAllDisplays(all));
    ASSERT_EQ(all.size(), 2u);
    // The unattached monitor is not listed but keeps its place: Alpha is the second of its source.
    EXPECT_EQ(all[0].displayId, 0x10002u);
    // The list is ordered by id, so source 2's first monitor comes before source 1's second one,
    // even though the latter is on the primary output.
    EXPECT_EQ(all[1].displayId, 0x20001u);
    const DisplayInfo& alpha = all[1];
    EXPECT_EQ(alpha.monitorName, "Alpha");
    EXPECT_EQ(alpha.manufacturer, "Norvik");
    EXPECT_EQ(alpha.productId, "NVK0A0A");
    EXPECT_EQ(alpha.pnpId, "NVK0A0A");
    EXPECT_EQ(alpha.serial, "42");
    EXPECT_EQ(alpha.adapterDescription, "Graphics");
    EXPECT_EQ(alpha.adapterDeviceName, "\\\\.\\DISPLAY1");
    EXPECT_EQ(alpha.monitorDeviceId, first.monitors[1].DeviceId());
    EXPECT_TRUE(alpha.primary);
    EXPECT_TRUE(alpha.active);
    EXPECT_FALSE(alpha.inCloneGroup);
    EXPECT_EQ(alpha.videoInput, 5);
    EXPECT_EQ(alpha.nativeWidth, 1920);
    EXPECT_EQ(alpha.nativeHeight, 1080);
    EXPECT_EQ(alpha.nativeRefresh, 60);
    std::string uid;
    // The uid is the product id followed by the serial in parentheses. It is both returned and
    // written to the argument.
    EXPECT_EQ(manager.GetDisplayUid(alpha, uid), "NVK0A0A (42)");
}

TEST_F(DisplaysManagerTest, TwoActiveMonitorsOnOneSourceAreOneScreenNamedByTheLowerId)
{
    auto shared = MakeOutput(1, RECT{0, 0, 1920, 1080}, Monitor("a", 0x0A0A, "Alpha", 1, "0001"));
    shared.monitors.push_back(Monitor("c", 0x0C0C, "Gamma", 3, "0003"));
    Adapter().outputs.push_back(shared);
    Adapter().outputs.push_back(MakeOutput(2, RECT{1920, 0, 3840, 1080}, Monitor("b", 0x0B0B, "Beta", 2, "0002")));
    auto& manager = Start();

    // Asking through either clone gives the same answer: the full member list, and one screen
    // known by 0x10001, the lower of the two ids.
    for (std::uint32_t id : {A, 0x20001u}) {
        DisplayInfo record;
        ASSERT_TRUE(manager.GetDisplayInfo(id, record));
        EXPECT_TRUE(record.inCloneGroup) << id;
        EXPECT_EQ(record.cloneMembers, (std::list<std::uint32_t>{A, 0x20001}));
        EXPECT_EQ(manager.GetScreenOf(id), A);
        EXPECT_EQ(manager.GetScreenNumber(id), 1u);
    }
    std::vector<DisplayInfo> screens;
    ASSERT_TRUE(manager.GetScreens(screens));
    // Three displays make two screens, since the clones count once. Screen numbers start at 1, so
    // 0 and 3 are both out of range.
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].displayId, A);
    EXPECT_EQ(screens[1].displayId, B);
    EXPECT_EQ(manager.GetScreenNumber(B), 2u);
    DisplayInfo second;
    EXPECT_TRUE(manager.GetScreenInfoByNumber(2, second));
    EXPECT_EQ(second.displayId, B);
    EXPECT_FALSE(manager.GetScreenInfoByNumber(0, second));
    EXPECT_FALSE(manager.GetScreenInfoByNumber(3, second));
}

TEST_F(DisplaysManagerTest, DisplaysWithoutEdidAndRemoteSourcesGetThePlaceholderIdentity)
{
    // A remote source that is not attached to the desktop gives no display at all. The next one is
    // attached and is listed although it has no monitor.
    auto detached = MakeOutput(1, RECT{}, std::nullopt);
    detached.remote = true;
    Adapter().outputs.push_back(detached);
    auto remote = MakeOutput(2, RECT{0, 0, 1024, 768}, std::nullopt);
    remote.remote = true;
    remote.attachedToDesktop = true;
    Adapter().outputs.push_back(remote);
    auto plain = Monitor("plain", 0x0D0D, "Plain", 5, "0004");
    plain.edid.clear();
    Adapter().outputs.push_back(MakeOutput(3, RECT{1024, 0, 2048, 768}, plain));
    auto& manager = Start();

    std::vector<DisplayInfo> all;
    manager.GetAllDisplays(all);
    // With no EDID to read, the serial is the display id in hexadecimal and the native size is
    // that of the desktop area: the third output spans 1024 to 2048, so its width is 1024.
    ASSERT_EQ(all.size(), 2u);
    struct Expected {
        std::uint32_t id;
        const char* name;
        const char* serial;
    };
    const Expected expected[] = {{0x10002, "Remote Desktop Display", "10002"}, {0x10003, "Geniric Display", "10003"}};
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& record = all[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(record.displayId, expected[i].id);
        EXPECT_EQ(record.monitorName, expected[i].name);
        EXPECT_EQ(record.serial, expected[i].serial);
        EXPECT_EQ(record.manufacturer, "Unknown");
        EXPECT_EQ(record.productId, "");
        EXPECT_EQ(record.videoInput, 0);
        EXPECT_EQ(record.nativeWidth, 1024);
        EXPECT_EQ(record.nativeHeight, 768);
        EXPECT_EQ(record.nativeRefresh, 60);
        EXPECT_TRUE(record.active);
        std::uint8_t edid[128];
        // The placeholder values do not count as an EDID, so a caller can tell such a display by
        // this refusal.
        EXPECT_FALSE(manager.GetEdid(record.displayId, edid, sizeof edid));
    }
    EXPECT_NE(all[0].stateFlags & DISPLAY_DEVICE_REMOTE, 0u);
    EXPECT_EQ(all[0].monitorDeviceId, "");
    std::string uid;
    // The product id is empty here, so the uid is built on a fixed text instead, with the serial
    // still in parentheses.
    EXPECT_EQ(manager.GetDisplayUid(all[1], uid), "Plug & Play Display (10003)");
}

TEST_F(DisplaysManagerTest, DisplayArgumentsResolveAndTheEdidIsCopiedUpToItsSize)
{
    UseTwoMonitors();
    auto& manager = Start();
    EXPECT_EQ(manager.SetCurrentDisplay(B), B);
    // 0 means the current display, which is why B is selected first. Small numbers count displays
    // from 1, and 3, past the end, gives B.
    EXPECT_EQ(manager.ResolveDisplay(0), B);
    EXPECT_EQ(manager.ResolveDisplay(1), A);
    EXPECT_EQ(manager.ResolveDisplay(3), B);
    // A full id comes back unchanged even though no such display is on this machine, so a resolved
    // id does not prove that the display exists.
    EXPECT_EQ(manager.ResolveDisplay(0x20001), 0x20001u);
    EXPECT_EQ(manager.GetDisplayNumber(B), 2u);
    EXPECT_EQ(manager.GetDisplayNumber(0x20001), 1u);

    const auto& expected = machine_.adapters[0].outputs[1].monitors[0].edid;
    // The filler value shows where copying stops: an EDID of 128 bytes leaves the last 72 of 200
    // untouched, and a limit of 64 leaves the last 16 of 80.
    std::vector<std::uint8_t> buffer(200, 0xCC);
    ASSERT_TRUE(manager.GetEdid(B, buffer.data(), 200));
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 128, buffer.begin()));
    EXPECT_EQ(std::count(buffer.begin() + 128, buffer.end(), 0xCC), 72);
    std::vector<std::uint8_t> small(80, 0xCC);
    // GetEdid takes a display number as well as an id; 2 is B.
    ASSERT_TRUE(manager.GetEdid(2, small.data(), 64));
    EXPECT_EQ(std::count(small.begin() + 64, small.end(), 0xCC), 16);
    EXPECT_TRUE(manager.GetEdid(B, nullptr, 0));

    // The buffer still holds B's EDID from the first copy. The search needs the whole 128-byte
    // block: with one byte fewer it answers 0, meaning not found.
    EXPECT_EQ(manager.FindDisplayByEdid(buffer.data(), 128), B);
    EXPECT_EQ(manager.FindDisplayByEdid(buffer.data(), 127), 0u);
    EXPECT_EQ(manager.FindDisplayByModelAndSerial("NVK0A0A", "11", false), A);
    EXPECT_EQ(manager.FindDisplayByUid("NVK0B0B (22)", false), B);
    EXPECT_EQ(manager.FindDisplayByUid("", true), 0u);
}

TEST_F(DisplaysManagerTest, AStoredDisplayIsCurrentOnlyWhileActiveAndTheChoiceIsWrittenBack)
{
    UseTwoMonitors();
    Adapter().outputs[0].monitors[0].active = false;
    Stored("control_display_uid") = "NVK0A0A (11)";
    auto& manager = Start();
    // The stored display is inactive: the first display in id order, active or not, is current.
    EXPECT_EQ(manager.GetCurrentDisplay(), A);
    EXPECT_EQ(Stored("control_display_uid"), "NVK0A0A (11)");
    // A screen needs an active display. A is current but switched off, so the current screen goes
    // to B and the two differ.
    EXPECT_EQ(manager.GetCurrentScreen(), B);

    ASSERT_TRUE(UpdateCurrentMachine([](SimulatedMachine& m) { m.adapters[0].outputs[0].monitors[0].active = true; }));
    // The stored choice is read again at each enumeration, so changing it here takes effect in the
    // next call, now that B is active.
    Stored("control_display_uid") = "NVK0B0B (22)";
    manager.Enumerate();
    EXPECT_EQ(manager.GetCurrentDisplay(), B);
}

TEST_F(DisplaysManagerTest, CurrentDisplayAndScreenFollowEachOtherAndAnnounceOnlyChanges)
{
    UseTwoMonitors();
    auto& manager = Start();
    ASSERT_EQ(manager.GetCurrentDisplay(), A);
    ASSERT_EQ(manager.GetCurrentScreen(), A);
    EXPECT_EQ(Stored("control_screen_uid"), "NVK0A0A (11)");

    // Selecting what is already current is not a change and raises no event.
    EXPECT_EQ(manager.SetCurrentDisplay(A), A);
    EXPECT_TRUE(events_.Names().empty());

    // The screen follows the display and both choices are stored, yet only the display change is
    // announced. Selecting a screen, as done next, announces the display it moves and then the
    // screen itself.
    EXPECT_EQ(manager.SetCurrentDisplay(B), B);
    EXPECT_EQ(manager.GetCurrentScreen(), B);
    EXPECT_EQ(Stored("control_display_uid"), "NVK0B0B (22)");
    EXPECT_EQ(Stored("control_screen_uid"), "NVK0B0B (22)");
    EXPECT_EQ(events_.Names(), std::vector<std::string>{"control_disp_changed"});

    EXPECT_EQ(manager.SetCurrentScreen(A), A);
    EXPECT_EQ(manager.GetCurrentDisplay(), A);
    EXPECT_EQ(events_.Names(),
              (std::vector<std::string>{"control_disp_changed", "control_disp_changed", "control_screen_changed"}));

    // An inactive or unknown display changes nothing.
    ASSERT_TRUE(UpdateCurrentMachine([](SimulatedMachine& m) { m.adapters[0].outputs[1].monitors[0].active = false; }));
    manager.Enumerate();
    // Counted after the enumeration, so that only events from the two refused selections could
    // make a difference.
    const auto before = events_.Names().size();
    // The return value is the selection in force after the call. A refusal therefore shows as an
    // id other than the one asked for.
    EXPECT_EQ(manager.SetCurrentScreen(B), A);
    EXPECT_EQ(manager.SetCurrentDisplay(0x50005), A);
    EXPECT_EQ(events_.Names().size(), before);
}

TEST_F(DisplaysManagerTest, TheStoredScreenIsMatchedByItsFullUid)
{
    UseTwoMonitors();
    Stored("control_display_uid") = "NVK0A0A (11)";
    // Display and screen are stored separately and may differ: the display stays A while the
    // screen is B.
    Stored("control_screen_uid") = "NVK0B0B (22)";
    auto& manager = Start();
    EXPECT_EQ(manager.GetCurrentDisplay(), A);
    EXPECT_EQ(manager.GetCurrentScreen(), B);

    // The model id alone names no screen.
    Stored("control_screen_uid") = "NVK0B0B";
    manager.Enumerate();
    // With no match, the screen falls back to that of the current display.
    EXPECT_EQ(manager.GetCurrentScreen(), A);
}

TEST_F(DisplaysManagerTest, ARefreshReportsAChangedConfigurationOrOnlyChangedSettings)
{
    UseTwoMonitors();
    auto& manager = Start();
    // Nothing has changed since the start, so only the milder event is raised. ConfigChanged needs
    // a difference in the displays themselves.
    EXPECT_TRUE(manager.RefreshAndReport());
    EXPECT_EQ(events_.Names(), std::vector<std::string>{"SettingChanged"});

    ASSERT_TRUE(UpdateCurrentMachine([](SimulatedMachine& m) { m.adapters[0].outputs[1].monitors[0].active = false; }));
    manager.RefreshAndReport();
    EXPECT_EQ(events_.Names().back(), "ConfigChanged");
    // Each pair holds a display's former id and its present one, for displays that are active now.
    // Alpha kept its id, and Beta, switched off, has no entry.
    EXPECT_EQ(events_.changes, (DisplaysManager::ChangeList{{A, A}}));

    // The monitors swap sources and Beta comes back: Alpha keeps its model and
    // serial under a new id, Beta was not active before.
    ASSERT_TRUE(UpdateCurrentMachine([](SimulatedMachine& m) {
        auto& outputs = m.adapters[0].outputs;
        outputs[1].monitors[0].active = true;
        std::swap(outputs[0].monitors, outputs[1].monitors);
    }));
    manager.RefreshAndReport();
    EXPECT_EQ(events_.Names().back(), "ConfigChanged");
    // Beta now sits on source 1 and was not active before, so its former id is 0. Alpha is
    // recognised on source 2 and goes from A to B. Pairs are in order of the present id.
    EXPECT_EQ(events_.changes, (DisplaysManager::ChangeList{{0, A}, {A, B}}));
}

TEST_F(DisplaysManagerTest, DisplayChangesInQuickSuccessionAreOneReEnumeration)
{
    UseTwoMonitors();
    // Jobs now run on real threads, which this case needs: the display thread has to be kept busy
    // while the test thread sends events.
    product_.postToThreads = true;
    auto& manager = Start();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Occupies the display thread until release is set, so all three changes arrive before any of
    // them can be handled. The future is captured by value, which gives the job its own copy.
    ASSERT_TRUE(manager.RunOnDisplayThread(
        Delegate(std::make_shared<ActionJob>([released](ActionJob&, JobResult&, IWorkToken*) { released.wait(); })),
        nullptr));

    const WmNotificationArgs change(0x007E, 32, 0);
    for (int i = 0; i < 3; ++i) {
        product_.OnSystemEvent(SystemEventId::DisplayChange, &change);
    }
    release.set_value();
    std::shared_ptr<IWorkToken> last;
    // An empty job queued behind the re-enumeration. Once it has finished, the enumeration has
    // too, and the events can be checked without guessing at a delay.
    ASSERT_TRUE(manager.RunOnDisplayThread(Delegate(std::make_shared<ActionJob>(nullptr)), &last));
    ASSERT_TRUE(last);
    last->Wait(-1);

    EXPECT_EQ(events_.Names(), std::vector<std::string>{"SettingChanged"});
    // One wait of 500 ms for three changes shows that they were gathered into a single job.
    EXPECT_EQ(TestClock().Sleeps(), std::vector<Milliseconds>{Milliseconds(500)});
}

TEST_F(DisplaysManagerTest, AReEnumerationStillQueuedWhenThePlugInGoesFindsItGone)
{
    UseTwoMonitors();
    product_.postToThreads = true;
    auto& manager = Start();
    std::promise<void> open = Lumira::Testing::HoldWorkerWith([&](const auto& gate) {
        ASSERT_TRUE(manager.RunOnDisplayThread(Delegate(gate), nullptr));
    });
    const WmNotificationArgs change(0x007E, 32, 0);
    product_.OnSystemEvent(SystemEventId::DisplayChange, &change);
    ASSERT_TRUE(UpdateCurrentMachine([](SimulatedMachine& m) { m.adapters[0].outputs[1].monitors[0].active = false; }));
    const auto reported = events_.Names();
    // The thread goes on once the plug-in, going, stops listening: its stop
    // then finds the re-enumeration still queued.
    bool opened = false;
    product_.removing = [&](EventType type, std::uint32_t id) {
        if (type == EventType::System && id == SystemEventId::DisplayChange && !opened) {
            opened = true;
            open.set_value();
        }
    };
    product_.DeletePlugins();
    product_.removing = nullptr;
    manager_ = nullptr;
    EXPECT_TRUE(opened);
    EXPECT_EQ(events_.Names(), reported);
}

// Who asks again once the re-enumeration job has read the displays and reports.
enum class AskedAgain { OnThePluginsThreadWhileItIsScheduled, OnAnotherThreadWhileItRuns };

class ReEnumerationAskedAgainTest : public DisplaysManagerTest, public ::testing::WithParamInterface<AskedAgain> {};

// Records the plug-in's data events; at the first report a monitor goes off and
// the display change is told while the job that reported is still under way.
class ChangeWhileReporting : public IDataEvent {
public:
    void OnDataEvent(std::uint32_t, const DataEventArgs* args) override
    {
        // No lock is needed: both names are added before the promise is fulfilled, and the test
        // reads them after waiting on its future.
        names.push_back(args->name);
        if (names.size() == 1) {
            // The monitor goes off before the request is repeated, so the second pass finds a real
            // difference. Its ConfigChanged can then be told from the first SettingChanged.
            EXPECT_TRUE(UpdateCurrentMachine([](SimulatedMachine& m) {
                m.adapters[0].outputs[1].monitors[0].active = false;
            }));
            askAgain();
        } else if (names.size() == 2) {
            second.set_value();
        }
    }
    std::function<void()> askAgain;
    std::vector<std::string> names;
    std::promise<void> second;
};

TEST_P(ReEnumerationAskedAgainTest, ADisplayChangeDuringAReEnumerationIsEnumeratedAgainWithoutDelay)
{
    UseTwoMonitors();
    product_.postToThreads = true;
    auto& manager = Start();
    const WmNotificationArgs change(0x007E, 32, 0);
    ChangeWhileReporting listener;
    const bool inline_ = GetParam() == AskedAgain::OnThePluginsThreadWhileItIsScheduled;
    listener.askAgain = [&] {
        if (inline_) {
            product_.OnSystemEvent(SystemEventId::DisplayChange, &change);
        } else {
            // Joining guarantees that the request is made while the reporting job is still
            // running. It also means that RequestReEnumeration must not wait for that job, or both
            // threads would be stuck.
            std::thread([&] { manager.RequestReEnumeration(); }).join();
        }
    };
    product_.AddListener(EventType::Data, DisplaysManager::Id, &listener);
    if (inline_) {
        // A display change told on the plug-in's own thread is enumerated there at once.
        ASSERT_TRUE(manager.RunOnDisplayThread(Delegate(std::make_shared<ActionJob>([&](auto&, auto&, auto*) {
                                                   product_.OnSystemEvent(SystemEventId::DisplayChange, &change);
                                               })),
                                               nullptr));
    } else {
        product_.OnSystemEvent(SystemEventId::DisplayChange, &change);
    }
    auto second = listener.second.get_future();
    // The time limit turns a lost request into a failed check instead of a test that never ends.
    const bool reported = second.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // The listener is a local object, so it is taken off before the assertion below can leave the
    // function.
    product_.RemoveListener(EventType::Data, DisplaysManager::Id, &listener);
    ASSERT_TRUE(reported) << "the second change was never enumerated";
    EXPECT_EQ(listener.names, (std::vector<std::string>{"SettingChanged", "ConfigChanged"}));
    // Two enumerations but a single wait of 500 ms: the repeat follows the first directly,
    // whichever thread asked for it.
    EXPECT_EQ(TestClock().Sleeps(), std::vector<Milliseconds>{Milliseconds(500)});
}

INSTANTIATE_TEST_SUITE_P(Cases, ReEnumerationAskedAgainTest,
                         ::testing::Values(AskedAgain::OnThePluginsThreadWhileItIsScheduled,
                                           AskedAgain::OnAnotherThreadWhileItRuns),
                         [](const auto& info) {
                             // Gives the two cases readable names in place of their index.
                             return info.param == AskedAgain::OnThePluginsThreadWhileItIsScheduled ? "OwnThread"
                                                                                                  : "AnotherThread";
                         });

TEST_F(DisplaysManagerTest, ModeListsHoldEachResolutionOnceWithItsRatesSorted)
{
    UseTwoMonitors();
    // Sizes and rates are deliberately out of order. The four entries become two sizes, smallest
    // first: 1280x720 with 50 and 60, and 1920x1080 with 60 and 120.
    Adapter().outputs[0].modes = {{1920, 1080, 60}, {1280, 720, 60}, {1920, 1080, 120}, {1280, 720, 50}};
    auto& manager = Start();
    std::vector<DisplaySetting> modes;
    ASSERT_TRUE(manager.GetModeList(A, modes));
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].width, 1280u);
    EXPECT_EQ(modes[0].refreshRates, (std::set<std::uint32_t>{50, 60}));
    EXPECT_EQ(modes[1].width, 1920u);
    EXPECT_EQ(modes[1].refreshRates, (std::set<std::uint32_t>{60, 120}));

    std::vector<DisplaySetting> untouched(3);
    // An unknown display still returns true and leaves the list as it was, so success does not
    // mean that the list has been filled.
    EXPECT_TRUE(manager.GetModeList(0x50005, untouched));
    EXPECT_EQ(untouched.size(), 3u);
}

TEST_F(DisplaysManagerTest, ADisplayTurnedSinceTheLastEnumerationAnswersItsCurrentModeFromItsListReadAgain)
{
    UseTwoMonitors();
    Adapter().outputs[0].modes = {{1920, 1080, 60}, {1280, 720, 60}};
    auto& manager = Start();

    // Portrait, with no re-enumeration yet.
    ASSERT_TRUE(UpdateCurrentMachine([](SimulatedMachine& m) {
        auto& output = m.adapters.front().outputs.front();
        output.rotation = 2;
        output.desktop = RECT{0, 0, 1080, 1920};
    }));
    // The list held from the start is landscape and has no 1080x1920. The plug-in has to read it
    // again to find the current mode, and the new list then stays in use: 1280x720 has become 720
    // wide.
    DisplaySetting current;
    ASSERT_TRUE(manager.GetCurrentMode(A, current));
    EXPECT_EQ(current.width, 1080u);
    EXPECT_EQ(current.height, 1920u);
    std::vector<DisplaySetting> modes;
    ASSERT_TRUE(manager.GetModeList(A, modes));
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].width, 720u);
    EXPECT_EQ(modes[1].width, 1080u);

    // A size the display does not offer at all stays unanswered.
    ASSERT_TRUE(UpdateCurrentMachine([](SimulatedMachine& m) {
        m.adapters.front().outputs.front().desktop = RECT{0, 0, 1000, 1000};
    }));
    // 1000x1000 is missing even from a freshly read list, so the answer is false rather than a
    // made-up mode.
    EXPECT_FALSE(manager.GetCurrentMode(A, current));
}

TEST_F(DisplaysManagerTest, UserDataLastsUntilTheNextEnumeration)
{
    UseTwoMonitors();
    auto& manager = Start();
    EXPECT_TRUE(manager.SetDisplayUserData(B, 77));
    // Setting data for an unknown display also returns true and has no other visible effect.
    EXPECT_TRUE(manager.SetDisplayUserData(0x50005, 1));
    DisplayInfo record;
    manager.GetDisplayInfo(B, record);
    EXPECT_EQ(record.userData, 77u);
    // Enumeration builds new display records, so the value 77 is gone and has to be set again by
    // whoever needs it.
    manager.Enumerate();
    manager.GetDisplayInfo(B, record);
    EXPECT_EQ(record.userData, 0u);
    std::int32_t technology = 0;
    EXPECT_TRUE(manager.GetOutputTechnology(B, technology));
    EXPECT_EQ(technology, -1);
}

TEST_F(DisplaysManagerTest, StartingRegistersItsListenersAndReportsReadyTwice)
{
    UseTwoMonitors();
    auto& manager = Start();
    EXPECT_EQ(manager.GetState(), IPlugin::Ready);
    const auto events = product_.PluginEvents();
    // The count is exact: a third report would fail the case as surely as a missing one. 3 is the
    // plug-in's id.
    EXPECT_EQ(std::count(events.begin(), events.end(), std::make_pair(3u, IPlugin::Ready)), 2);
    ASSERT_NE(manager.GetDisplaySettingManager(), nullptr);
    std::string name;
    EXPECT_TRUE(manager.GetName(name));
    EXPECT_EQ(name, "DisplaysManager");
    std::string text;
    EXPECT_FALSE(manager.GetMonitorName({}, text));
}

} // namespace
} // namespace Lumira

namespace Lumira {
namespace {

TEST_F(DisplaysManagerTest, AConsoleConnectAfterARemoteDisconnectReEnumerates)
{
    UseTwoMonitors();
    Start();
    // Builds the Windows session change message; the code says what happened: 1 is a console
    // connect, 3 a remote connect and 4 a remote disconnect.
    const auto session = [this](WPARAM code) {
        const WmNotificationArgs args(0x02B1, code, 0);
        product_.OnSystemEvent(SystemEventId::SessionChange, &args);
    };
    // A console connect with no remote disconnect before it is ignored.
    session(1);
    EXPECT_TRUE(events_.Names().empty());
    // After the remote disconnect, two console connects bring the total to two reports. Once a
    // remote session has connected again, a further console connect adds none.
    session(4);
    session(1);
    session(1);
    EXPECT_EQ(events_.Names(), (std::vector<std::string>{"SettingChanged", "SettingChanged"}));
    session(3);
    session(1);
    EXPECT_EQ(events_.Names().size(), 2u);
}

TEST_F(DisplaysManagerTest, TheResolutionHotKeyStepsTheCurrentDisplaysMode)
{
    UseTwoMonitors();
    Adapter().outputs[0].modes = {{1280, 720, 60}, {1920, 1080, 60}};
    auto& manager = Start();
    constexpr UINT Home = 0x24;
    ASSERT_TRUE(manager.SetHotKey(IDisplaySettings::ResolutionHotKey, MOD_CONTROL | MOD_ALT, Home, "Ctrl + Alt + Home"));
    DisplayHotKey hotKey;
    ASSERT_TRUE(manager.GetHotKey(IDisplaySettings::ResolutionHotKey, hotKey));
    EXPECT_EQ(hotKey.virtualKey, Home);

    // Laid out like a Windows hot key message: the id comes first, then the modifiers in the low
    // word and the key in the high word. With Ctrl + Alt as 3 and Home as 0x24 that is 0x240003.
    const WmNotificationArgs press(0x0312, IDisplaySettings::ResolutionHotKey, (Home << 16) | MOD_CONTROL | MOD_ALT);
    product_.OnSystemEvent(SystemEventId::HotKey, &press);
    DEVMODEW mode;
    ASSERT_TRUE(manager.GetCurrentDisplayMode(A, mode));
    EXPECT_EQ(mode.dmPelsWidth, 1280u);
    EXPECT_EQ(mode.dmPelsHeight, 720u);

    EXPECT_TRUE(manager.EnableHotKeys(false));
    // The same press again. The mode is at the bottom of the list, so a working key would wrap to
    // 1920x1080; a width still at 1280 shows that it was ignored.
    const WmNotificationArgs again(0x0312, IDisplaySettings::ResolutionHotKey, (Home << 16) | MOD_CONTROL | MOD_ALT);
    product_.OnSystemEvent(SystemEventId::HotKey, &again);
    ASSERT_TRUE(manager.GetCurrentDisplayMode(A, mode));
    EXPECT_EQ(mode.dmPelsWidth, 1280u);
}

} // namespace
} // namespace Lumira

namespace Lumira {
namespace {

TEST_F(DisplaysManagerTest, AShortOrLongRegistryEdidIsHeldAsItsFirst128BytesZeroPadded)
{
    UseTwoMonitors();
    auto& shortEdid = Adapter().outputs[0].monitors[0].edid;
    shortEdid.resize(20); // ids and serial number, no descriptors
    auto& longEdid = Adapter().outputs[1].monitors[0].edid;
    // Copied before the block is lengthened, to compare with what the plug-in keeps. The added
    // 0xEE bytes must not show up in the result.
    const std::vector<std::uint8_t> base(longEdid.begin(), longEdid.end());
    longEdid.resize(256, 0xEE);
    auto& manager = Start();

    std::vector<std::uint8_t> buffer(128, 0xCC);
    ASSERT_TRUE(manager.GetEdid(A, buffer.data(), 128));
    // 20 bytes are kept and the remaining 108 of the 128 are zeros, which replace the 0xCC filler.
    EXPECT_EQ(std::count(buffer.begin() + 20, buffer.end(), 0), 108);
    DisplayInfo record;
    ASSERT_TRUE(manager.GetDisplayInfo(A, record));
    EXPECT_EQ(record.productId, "NVK0A0A");
    EXPECT_EQ(record.monitorName, "");
    // Without a descriptor the serial comes from the numeric field, written byte by byte in stored
    // order: 11 is 0B 00 00 00. The name stays empty and the native width 0, as no placeholder is
    // used while there is an EDID.
    EXPECT_EQ(record.serial, "0B000000");
    EXPECT_EQ(record.nativeWidth, 0);

    ASSERT_TRUE(manager.GetEdid(B, buffer.data(), 128));
    EXPECT_TRUE(std::equal(base.begin(), base.begin() + 128, buffer.begin()));
    ASSERT_TRUE(manager.GetDisplayInfo(B, record));
    EXPECT_EQ(record.monitorName, "Beta");
}

} // namespace
} // namespace Lumira
