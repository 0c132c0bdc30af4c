#include "Vistrel/plugins/displays/DisplaysManager_NorvikAIO.h"

#include "Vistrel/core/events/SystemEventId.h"
#include "Vistrel/core/events/WmNotificationArgs.h"
#include "Vistrel/core/features/IOsd.h"
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/events/HDREventArg.h"
#include "Vistrel/plugins/displays/DisplayChangeEventArgs.h"
#include "Vistrel/plugins/displays/ReEnumDisplayJob_Vistrel.h"
#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Platform/display/DxgiModule.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/MachineBuilders.h"
#include "Simulators/machine/RegistrySeeds.h"

#include <gtest/gtest.h>

#include <future>
#include <tuple>

namespace Lumira {
namespace {

using Testing::MakePluginFactory;
using Testing::PluginTestProduct;

constexpr std::uint32_t Desk = 0x10001;  // external monitor on DISPLAY1
constexpr std::uint32_t Panel = 0x10002; // built-in panel on DISPLAY2
// The four subsystem ids share the low half 0x1E2B and differ in the high half. TwoAdapters puts
// one on each adapter, and the pair decides the outcome: SupportedSubsystem on the first adapter
// gives a product display with either MatchingSubsystem or ProductIdSubsystem on the panel's, but
// the latter leaves the profile poll inactive.
constexpr std::uint32_t SupportedSubsystem = 0x22D81E2B;
constexpr std::uint32_t MatchingSubsystem = 0x27301E2B;
constexpr std::uint32_t ProductIdSubsystem = 0x25001E2B;
constexpr std::uint32_t OtherSubsystem = 0x11111E2B;
// For the panel used here this name stands for view mode 81, as the first row of the profile test
// expects.
constexpr const char* P3Profile = "Photos and Videos (P3-D65).icm";

// A plug-in the displays plug-in waits for; ready at once unless told otherwise.
class Dependency : public PlugInBase {
public:
    Dependency(IProduct* owner, PluginID id, bool startsReady) : PlugInBase(owner, id), startsReady_(startsReady) {}
    std::int32_t SetReady() override
    {
        // Read before ChangeState overwrites it, because the caller is given the state that held
        // before the call.
        const std::int32_t previous = GetState();
        ChangeState(startsReady_ ? Ready : Starting);
        return previous;
    }
    // Lets a test move the plug-in between states after start, which is how the late-dependency
    // test controls the order of readiness.
    void Become(std::int32_t state) { ChangeState(state); }

private:
    bool startsReady_;
};

// The on-screen-display plug-in: a display mode to read, the modes applied.
class OsdRecorder : public PlugInBase, public IOsd {
public:
    explicit OsdRecorder(IProduct* owner) : PlugInBase(owner, PluginIds::Osd) {}

    // What GetValue reports as the current mode. ApplyViewMode does not update it, so a test that
    // wants the panel to be in a mode already must set it here.
    std::uint16_t mode = 13;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> reads;
    std::vector<std::pair<std::uint32_t, std::uint16_t>> applied;

    // Succeeds for whatever display and code it is given and logs the pair, so a test can tell a
    // poll that read the mode and left it from one that never read at all.
    bool GetValue(std::uint32_t display, std::uint8_t code, std::uint16_t& minimum, std::uint16_t& maximum,
                  std::uint16_t& current) override
    {
        reads.emplace_back(display, code);
        minimum = 0;
        maximum = 0xFFFF;
        current = mode;
        return true;
    }
    // Only logs the request. A later read still returns the old mode, so repeated ticks see the
    // same starting point until the test changes it.
    void ApplyViewMode(std::uint32_t display, std::uint16_t value) override { applied.emplace_back(display, value); }
    // This and the remaining overrides report failure and record nothing; the tests observe the
    // plug-in through GetValue and ApplyViewMode alone.
    bool RestoreFactoryDefaults(std::uint32_t) override { return false; }
    bool RefreshValues(std::uint32_t, const std::vector<std::uint8_t>&, PostKind) override { return false; }
    bool PostJob(const std::shared_ptr<ILumiraJob>&, std::shared_ptr<IWorkToken>*) override { return false; }
    bool GetValueForService(std::uint32_t, std::uint8_t, std::uint16_t&, std::uint16_t&, std::uint16_t&) override
    {
        return false;
    }
    bool QueryValue(std::uint32_t, std::uint8_t, std::uint16_t&, std::uint16_t&, std::uint16_t&) override { return false; }
    bool SetValueAsync(std::uint32_t, std::uint8_t, std::uint16_t) override { return false; }
    bool SetValue(std::uint32_t, std::uint8_t, std::uint16_t) override { return false; }
    bool RefreshValue(std::uint32_t, std::uint8_t) override { return false; }
    bool GetSupportedValues(std::uint32_t, std::uint8_t, std::vector<std::uint16_t>&) override { return false; }
    bool SwitchToComputerInput(std::uint32_t) override { return false; }
    bool SwitchToExternalInput(std::uint32_t) override { return false; }
};

// The data events of plug-in 3: names, HDR values and the clock at each.
class EventRecorder : public IDataEvent {
public:
    void OnDataEvent(std::uint32_t, const DataEventArgs* args) override
    {
        // Events may arrive on the display thread while the test thread reads, as in the
        // display-change test, so each access to the lists takes the lock.
        std::lock_guard lock(mutex_);
        names_.push_back(args->name);
        ticks_.push_back(Platform::GetClock().TickCount64());
        // HDR values go in a list of their own, shorter than the names when other events arrive
        // too; an index into one does not fit the other.
        if (const auto* hdr = dynamic_cast<const HDREventArg*>(args)) {
            hdr_.push_back(hdr->hdr);
        }
    }
    // Returns a copy made under the lock, so the caller can compare it while further events come
    // in.
    std::vector<std::string> Names()
    {
        std::lock_guard lock(mutex_);
        return names_;
    }
    std::vector<std::int32_t> Hdr()
    {
        std::lock_guard lock(mutex_);
        return hdr_;
    }
    // Gives the tick of the first event with this name, using its position in names_ as the index
    // into ticks_. An event that never came yields 0.
    std::uint64_t TickOf(const std::string& name)
    {
        std::lock_guard lock(mutex_);
        const auto found = std::find(names_.begin(), names_.end(), name);
        return found == names_.end() ? 0 : ticks_[static_cast<std::size_t>(found - names_.begin())];
    }
    void Clear()
    {
        // All three lists are emptied under one lock; clearing names_ without ticks_ would break
        // the shared indexing TickOf depends on.
        std::lock_guard lock(mutex_);
        names_.clear();
        ticks_.clear();
        hdr_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<std::string> names_;
    std::vector<std::uint64_t> ticks_;
    std::vector<std::int32_t> hdr_;
};

// A machine of two adapters: a Norvik desk monitor on DISPLAY1 and the
// built-in Norvik panel (a listed panel id) on DISPLAY2.
Platform::SimulatedMachine TwoAdapters(std::uint32_t deskSubsystem, std::uint32_t panelSubsystem)
{
    Platform::SimulatedMachine machine;
    auto& igpu = Simulators::AddAdapter(machine, Simulators::MakeAdapter("igpu", "Graphics", 0x8086, 0x9A49, deskSubsystem));
    auto desk = Simulators::MakeMonitor("desk", "NVK", 0x1111, "Desk");
    desk.driverIndex = "0001";
    // The two desktops lie side by side, the desk monitor from x = 0 to 1920 and the panel from
    // 1920 to 3840. The desk monitor comes first and is primary, so a test that finds the panel
    // current knows it was chosen for another reason than order.
    igpu.outputs.push_back(Simulators::MakeOutput(1, RECT{0, 0, 1920, 1080}, desk));
    igpu.outputs.back().primary = true;
    auto& dgpu = Simulators::AddAdapter(machine, Simulators::MakeAdapter("dgpu", "Panel graphics", 0x10DE, 0x2206, panelSubsystem));
    auto panel = Simulators::MakeMonitor("panel", "NVK", 0x5A00, "Panel");
    panel.internal = true;
    panel.driverIndex = "0002";
    dgpu.outputs.push_back(Simulators::MakeOutput(2, RECT{1920, 0, 3840, 1080}, panel));
    return machine;
}

// Gives each test a fresh application and product. SetUp only initialises them; a test must call
// Start before it uses manager_, osd_, DependencyOf, Tick or SetPanel.
class AllInOneDisplaysTest : public Platform::Testing::PlatformTest {
protected:
    // The application is told to build a PluginTestProduct, which is what makes the unchecked cast
    // in Product() valid.
    AllInOneDisplaysTest() : app_([](App&) { return std::make_unique<PluginTestProduct>(); }) {}

    ~AllInOneDisplaysTest() override
    {
        // events_ is declared after app_ and so destroyed before it. The listener is therefore
        // removed and the application shut down here, while the recorder still exists.
        if (Product() != nullptr) {
            Product()->RemoveListener(EventType::Data, DisplaysManager::Id, &events_);
        }
        app_.Exit();
    }

    void SetUp() override
    {
        Platform::InstallDxgiModule();
        app_.Init();
    }

    PluginTestProduct* Product() { return static_cast<PluginTestProduct*>(app_.GetProduct()); }

    // Lays the machine out and starts the plug-in on it, with plug-ins 2 and 9
    // ready at once or not, and plug-in 11 or not.
    DisplaysManager_NorvikAIO& Start(const Platform::SimulatedMachine& machine, bool dependenciesReady = true,
                                     bool withOsd = true)
    {
        // The machine and its registry must be in place before any plug-in is created, since the
        // displays plug-in reads them as it starts. Start returns a reference, so it cannot use
        // ASSERT_TRUE, which needs a void function; it throws instead.
        if (!Platform::SetCurrentMachine(machine) || !Simulators::SeedMachineRegistry(machine)) {
            throw std::runtime_error("machine could not be laid out");
        }
        PluginTestProduct& product = *Product();
        for (PluginID id : {PluginIds::Ddc, PluginIds::WmiBrightness}) {
            // Both values are captured by copy because the factory can run after this loop pass
            // has ended.
            product.Register(id, MakePluginFactory([id, dependenciesReady](IProduct* owner) -> IPlugin* {
                                 return new Dependency(owner, id, dependenciesReady);
                             }));
        }
        if (withOsd) {
            product.Register(PluginIds::Osd, MakePluginFactory([this](IProduct* owner) -> IPlugin* {
                                 osd_ = new OsdRecorder(owner);
                                 return osd_;
                             }));
            // Creates the on-screen-display plug-in now, so osd_ is set and the plug-in exists
            // before the displays plug-in starts.
            product.GetPlugin(PluginIds::Osd);
        }
        product.Register(DisplaysManager::Id, MakePluginFactory([this](IProduct* owner) -> IPlugin* {
                             manager_ = new DisplaysManager_NorvikAIO(owner);
                             return manager_;
                         }));
        // Added before the displays plug-in is created, so events raised during its start are
        // recorded too. The tests that expect a silent start rely on this order.
        product.AddListener(EventType::Data, DisplaysManager::Id, &events_);
        // Asking for the plug-in runs the factory above, which fills in manager_; only then can it
        // be dereferenced.
        product.GetPlugin(DisplaysManager::Id);
        return *manager_;
    }

    // Meant for plug-ins 2 and 9, which Start registers as Dependency objects; the cast would give
    // null for another type.
    Dependency& DependencyOf(PluginID id) { return *dynamic_cast<Dependency*>(Product()->FindPlugin(id)); }

    // Runs the last job armed under the timer id, as a tick of that timer.
    void Tick(UINT_PTR timerId)
    {
        const auto& timers = Product()->timers;
        // Searches from the back, so a timer armed more than once gives its newest job. The job
        // runs directly on the calling thread and no interval has to pass.
        const auto found = std::find_if(timers.rbegin(), timers.rend(), [&](const auto& t) { return t.id == timerId; });
        ASSERT_NE(found, timers.rend()) << "timer " << timerId << " was never armed";
        found->job->Execute(nullptr);
    }

    static void SetPanel(const std::function<void(Platform::MachineMonitor&)>& change)
    {
        // Changes the current simulated machine, not the copy the test passed to Start. The
        // plug-in learns of it only at its next poll or refresh.
        ASSERT_TRUE(Platform::UpdateCurrentMachine([&](Platform::SimulatedMachine& m) { change(*m.FindMonitor("panel")); }));
    }

    App app_;
    EventRecorder events_;
    // Owned by the product.
    DisplaysManager_NorvikAIO* manager_ = nullptr;
    // Stays null when Start is called without the on-screen-display plug-in.
    OsdRecorder* osd_ = nullptr;
};

TEST_F(AllInOneDisplaysTest, OnASupportedSystemThePanelIsTheProductDisplayAndEveryDisplayHasItsOutputTechnology)
{
    auto& manager = Start(TwoAdapters(SupportedSubsystem, MatchingSubsystem));

    EXPECT_EQ(manager.GetCurrentDisplay(), Panel);
    EXPECT_EQ(manager.GetProductDisplay(), static_cast<std::int32_t>(Panel));
    DisplayInfo desk, panel;
    ASSERT_TRUE(manager.GetDisplayInfo(Desk, desk));
    ASSERT_TRUE(manager.GetDisplayInfo(Panel, panel));
    EXPECT_EQ(desk.outputTechnology, static_cast<std::int32_t>(Platform::DISPLAYCONFIG_OUTPUT_TECHNOLOGY_DISPLAYPORT_EXTERNAL));
    EXPECT_EQ(panel.outputTechnology, static_cast<std::int32_t>(Platform::DISPLAYCONFIG_OUTPUT_TECHNOLOGY_INTERNAL));
    std::vector<std::uint32_t> products;
    EXPECT_TRUE(TestSystemInfo::GetProductDisplays(products));
    EXPECT_EQ(products, std::vector<std::uint32_t>{Panel});

    // The current display no longer takes the current screen along.
    const std::uint32_t screen = manager.GetCurrentScreen();
    // Chooses the display that the current screen is not, so the next check would fail if the
    // screen followed the current display.
    manager.SetCurrentDisplay(screen == Desk ? Panel : Desk);
    EXPECT_EQ(manager.GetCurrentScreen(), screen);
}

TEST_F(AllInOneDisplaysTest, AReEnumerationKeepsTheControlDisplayTheUserChoseAndFallsBackToThePanelWithoutIt)
{
    auto& manager = Start(TwoAdapters(SupportedSubsystem, MatchingSubsystem));
    ASSERT_EQ(manager.GetCurrentDisplay(), Panel);
    manager.SetCurrentDisplay(Desk);
    // The current display and the product display are separate settings; both are moved off the
    // default panel so that each is shown to survive the refresh.
    manager.SetProductDisplay(static_cast<std::int32_t>(Desk));

    // The desk monitor turned to portrait: a display change, read again.
    ASSERT_TRUE(Platform::UpdateCurrentMachine([](Platform::SimulatedMachine& m) {
        auto& desk = m.adapters.front().outputs.front();
        desk.rotation = 2;
        desk.desktop = RECT{0, 0, 1080, 1920};
    }));
    // Refreshes directly, without the delayed job a system display change would queue.
    manager.RefreshAndReport();
    EXPECT_EQ(manager.GetCurrentDisplay(), Desk);
    EXPECT_EQ(manager.GetProductDisplay(), static_cast<std::int32_t>(Desk));

    // Unplugged: the panel again.
    ASSERT_TRUE(Platform::UpdateCurrentMachine([](Platform::SimulatedMachine& m) {
        // Removes the monitor but leaves its output on the adapter, so the chosen display is gone
        // while the panel remains to fall back to.
        m.adapters.front().outputs.front().monitors.clear();
    }));
    manager.RefreshAndReport();
    EXPECT_EQ(manager.GetCurrentDisplay(), Panel);
    EXPECT_EQ(manager.GetProductDisplay(), static_cast<std::int32_t>(Panel));
}

// Two Norvik displays are present, yet the product display stays 0, meaning none: being current
// does not make a display the product display.
TEST_F(AllInOneDisplaysTest, OnAnUnsupportedSystemTheFirstNorvikDisplayIsCurrentAndNoProductDisplayIsSelected)
{
    auto& manager = Start(TwoAdapters(OtherSubsystem, OtherSubsystem));
    EXPECT_EQ(manager.GetCurrentDisplay(), Desk);
    EXPECT_EQ(manager.GetProductDisplay(), 0);
}

TEST_F(AllInOneDisplaysTest, ThePanelBecomesCurrentOnceTheDdcAndWmiBrightnessPlugInsAreBothReady)
{
    auto& manager = Start(TwoAdapters(OtherSubsystem, OtherSubsystem), /*dependenciesReady=*/false);
    ASSERT_EQ(manager.GetCurrentDisplay(), Desk);

    DependencyOf(2).Become(IPlugin::Ready);
    EXPECT_EQ(manager.GetCurrentDisplay(), Desk);
    DependencyOf(9).Become(IPlugin::Ready);
    EXPECT_EQ(manager.GetCurrentDisplay(), Panel);
    // The recorder was not cleared after Start, so this single entry also shows that neither the
    // start nor the first dependency raised an event.
    EXPECT_EQ(events_.Names(), std::vector<std::string>{"control_disp_changed"});

    // Only once: the user's later choice stays.
    manager.SetCurrentDisplay(Desk);
    // Leaving Ready and returning makes both dependencies ready a second time; a switch repeated
    // on each such moment would take the display back to the panel.
    DependencyOf(9).Become(IPlugin::Stopping);
    DependencyOf(9).Become(IPlugin::Ready);
    EXPECT_EQ(manager.GetCurrentDisplay(), Desk);
}

TEST_F(AllInOneDisplaysTest, TheHdrPollReportsOnlyChangesOfTheProductDisplay)
{
    auto& manager = Start(TwoAdapters(SupportedSubsystem, MatchingSubsystem));
    manager.SetCurrentDisplay(Desk); // the poll follows the product display, not the current one
    manager.EnableHdrPolling(true, 5000, 5000);
    // Drops whatever the set-up calls raised, so the lists below hold tick events alone.
    events_.Clear();

    Tick(DisplaysManager_NorvikAIO::HdrTimerId);
    EXPECT_EQ(events_.Names(), std::vector<std::string>{"polling_evt"});
    EXPECT_FALSE(manager.IsHdrOn());

    SetPanel([](auto& panel) { panel.hdr = true; });
    // The first of these two ticks finds the change and reports it; the second finds HDR still on
    // and raises only "polling_evt". With the ticks before and after, that makes 1 + 2 + 1 + 2 = 6
    // events.
    Tick(DisplaysManager_NorvikAIO::HdrTimerId);
    Tick(DisplaysManager_NorvikAIO::HdrTimerId);
    EXPECT_TRUE(manager.IsHdrOn());
    SetPanel([](auto& panel) { panel.hdr = false; });
    Tick(DisplaysManager_NorvikAIO::HdrTimerId);

    // A poll the tick runs at once reports before the tick's own event.
    EXPECT_EQ(events_.Names(), (std::vector<std::string>{"polling_evt", "display.hdr", "polling_evt", "polling_evt",
                                                         "display.hdr", "polling_evt"}));
    EXPECT_EQ(events_.Hdr(), (std::vector<std::int32_t>{1, 0}));
    EXPECT_FALSE(manager.IsHdrOn());
}

TEST_F(AllInOneDisplaysTest, AtStartTheHdrStateIsTheCurrentDisplaysAndNothingIsReported)
{
    auto machine = TwoAdapters(SupportedSubsystem, MatchingSubsystem);
    // Set before Start, so HDR is already on when the plug-in first reads it and does not count as
    // a change.
    machine.FindMonitor("panel")->hdr = true;
    auto& manager = Start(machine);
    EXPECT_TRUE(manager.IsHdrOn());
    EXPECT_TRUE(events_.Hdr().empty());
}

TEST_F(AllInOneDisplaysTest, WithoutTheOnScreenDisplayPlugInTicksStillRaisePollingButPollNothing)
{
    auto machine = TwoAdapters(SupportedSubsystem, MatchingSubsystem);
    machine.FindMonitor("panel")->defaultProfile = P3Profile;
    auto& manager = Start(machine, true, /*withOsd=*/false);
    // Turned on after the start, so a poll that did run would report it and make IsHdrOn true.
    SetPanel([](auto& panel) { panel.hdr = true; });
    manager.EnableHdrPolling(true, 5000, 0);
    manager.EnableProfilePolling(true, 5000, 0);
    events_.Clear();

    Tick(DisplaysManager_NorvikAIO::HdrTimerId);
    Tick(DisplaysManager_NorvikAIO::ProfileTimerId);
    EXPECT_EQ(events_.Names(), (std::vector<std::string>{"polling_evt", "polling_evt"}));
    EXPECT_FALSE(manager.IsHdrOn());
}

TEST_F(AllInOneDisplaysTest, TheDefaultColourProfileSetsTheDisplayModeItNamesForTheClassThirteenPanel)
{
    auto& manager = Start(TwoAdapters(SupportedSubsystem, MatchingSubsystem));
    manager.EnableProfilePolling(true, 5000, 0);
    struct Case {
        const char* name;
        const char* profile;
        std::uint16_t mode;
        std::vector<std::pair<std::uint32_t, std::uint16_t>> applied;
        bool modeRead;
    };
    // One plug-in serves all rows in turn. The first two share a profile, and the second still
    // expects a read, so an unchanged profile must not make the poll skip. The third and fourth
    // expect a read although no mode follows from their names.
    const Case cases[] = {
        {"the profile's mode is set", P3Profile, 13, {{Panel, 81}}, true},
        {"a panel already in the mode is left", P3Profile, 81, {}, true},
        {"a profile naming no preset of the class changes nothing", "Vendor calibration.icm", 13, {}, true},
        {"a class-7 preset name is not one of class 13", "Photos and Videos (DCI-P3).icm", 13, {}, true},
        {"without a default profile nothing is read", "", 13, {}, false},
    };
    for (const auto& c : cases) {
        SetPanel([&](auto& panel) { panel.defaultProfile = c.profile; });
        osd_->mode = c.mode;
        osd_->reads.clear();
        osd_->applied.clear();
        Tick(DisplaysManager_NorvikAIO::ProfileTimerId);
        EXPECT_EQ(osd_->applied, c.applied) << c.name;
        EXPECT_EQ(osd_->reads.size(), c.modeRead ? 1u : 0u) << c.name;
        // EXPECT_EQ lets the test go on after a mismatch, so the list can be empty here even when
        // a read was expected.
        if (!osd_->reads.empty()) {
            EXPECT_EQ(osd_->reads[0], std::make_pair(Panel, std::uint8_t{0xDC})) << c.name;
        }
    }
}

TEST_F(AllInOneDisplaysTest, OnAnUnsupportedSystemTheProfilePollDoesNothing)
{
    // The panel's adapter carries the matching id and only the first adapter's differs, so a
    // matching panel alone does not make the system supported. Both monitors have the profile, so
    // a poll of either would show up in the recorder.
    auto machine = TwoAdapters(OtherSubsystem, MatchingSubsystem);
    machine.FindMonitor("desk")->defaultProfile = P3Profile;
    machine.FindMonitor("panel")->defaultProfile = P3Profile;
    auto& manager = Start(machine);
    manager.EnableProfilePolling(true, 5000, 0);
    events_.Clear();
    Tick(DisplaysManager_NorvikAIO::ProfileTimerId);
    EXPECT_EQ(events_.Names(), std::vector<std::string>{"polling_evt"});
    EXPECT_TRUE(osd_->reads.empty());
    EXPECT_TRUE(osd_->applied.empty());
}

TEST_F(AllInOneDisplaysTest, AProductIdPanelHasNoProfilePollThreadSoItsTicksDoNothing)
{
    auto machine = TwoAdapters(SupportedSubsystem, ProductIdSubsystem);
    machine.FindMonitor("panel")->defaultProfile = P3Profile;
    auto& manager = Start(machine);
    // Confirms that the panel was still chosen as product display, so the silence below comes from
    // the kind of panel and not from an unsupported system.
    ASSERT_EQ(manager.GetProductDisplay(), static_cast<std::int32_t>(Panel));
    manager.EnableProfilePolling(true, 5000, 0);
    events_.Clear();
    Tick(DisplaysManager_NorvikAIO::ProfileTimerId);
    // Not even "polling_evt" is raised, unlike on an unsupported system or without the
    // on-screen-display plug-in, where the tick still raises it.
    EXPECT_TRUE(events_.Names().empty());
    EXPECT_TRUE(osd_->applied.empty());
}

TEST_F(AllInOneDisplaysTest, ThePollsRunOnlyWhileSwitchedOnWithTheIntervalGiven)
{
    auto& manager = Start(TwoAdapters(SupportedSubsystem, MatchingSubsystem));
    EXPECT_TRUE(Product()->timers.empty()); // armed at start only when already switched on

    struct Case {
        const char* name;
        UINT_PTR timerId;
        void (DisplaysManager_NorvikAIO::*enable)(bool, std::uint32_t, std::uint32_t);
    };
    const Case cases[] = {
        {"colour profile", DisplaysManager_NorvikAIO::ProfileTimerId, &DisplaysManager_NorvikAIO::EnableProfilePolling},
        {"HDR", DisplaysManager_NorvikAIO::HdrTimerId, &DisplaysManager_NorvikAIO::EnableHdrPolling},
    };
    for (const auto& c : cases) {
        // As the display service sends it: the value is both the switch and the interval.
        const auto send = [&](std::uint32_t value) { (manager.*c.enable)(value != 0, value, value); };
        send(3000);
        // A copy, because later sends may add to the product's list. It keeps hold of the same
        // timer object, so the checks after send(0) and send(7000) show that this timer is stopped
        // and restarted with the new interval, not replaced by another.
        const Testing::RecordedTimer armed = Product()->timers.back();
        EXPECT_EQ(armed.id, c.timerId) << c.name;
        EXPECT_EQ(armed.intervalMs, 3000u) << c.name;
        EXPECT_TRUE(armed.repeat) << c.name;
        ASSERT_TRUE(armed.timer) << c.name;
        EXPECT_EQ(armed.timer->IsRunning(), 1) << c.name;

        send(0);
        EXPECT_EQ(armed.timer->IsRunning(), 0) << c.name;
        send(7000);
        EXPECT_EQ(armed.timer->IsRunning(), 1) << c.name;
        EXPECT_EQ(armed.timer->GetInterval(), 7000u) << c.name;
    }

    // Both timers were left running at 7000 ms by the loop, so there is something for Stop to end.
    manager.Stop();
    for (const auto& timer : Product()->timers) {
        EXPECT_EQ(timer.timer->IsRunning(), 0) << timer.id;
    }
}

TEST_F(AllInOneDisplaysTest, ADisplayChangeReEnumeratesEightSecondsLaterAndKeepsTheThreadBusyFiveMore)
{
    // Set before Start so that display jobs are queued to the plug-in's thread. The other tests
    // leave it alone and can check results straight after a tick.
    Product()->postToThreads = true;
    auto& manager = Start(TwoAdapters(SupportedSubsystem, MatchingSubsystem));
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Holds the display thread until the promise is fulfilled, so the three changes below pile up
    // in its queue and can be merged. Without it the first might start before the others arrive.
    ASSERT_TRUE(manager.RunOnDisplayThread(
        Delegate(std::make_shared<ActionJob>([released](ActionJob&, JobResult&, IWorkToken*) { released.wait(); })),
        nullptr));
    events_.Clear();
    const std::uint64_t start = TestClock().TickCount64();

    // Changes in quick succession are one re-enumeration.
    const WmNotificationArgs change(0x007E, 32, 0);
    for (int i = 0; i < 3; ++i) {
        Product()->OnSystemEvent(SystemEventId::DisplayChange, &change);
    }
    release.set_value();
    std::shared_ptr<IWorkToken> last;
    // An empty job queued behind the re-enumeration; once it has finished, so has everything
    // before it, including the pause after the refresh.
    ASSERT_TRUE(manager.RunOnDisplayThread(Delegate(std::make_shared<ActionJob>(nullptr)), &last));
    ASSERT_TRUE(last);
    last->Wait(-1);

    EXPECT_EQ(events_.Names(), std::vector<std::string>{"SettingChanged"});
    // The report comes after the first pause and before the second: at start + 8000, not start +
    // 13000. Exactly two sleeps also prove the merging, since three separate re-enumerations would
    // have made six.
    EXPECT_EQ(events_.TickOf("SettingChanged"), start + 8000);
    EXPECT_EQ(TestClock().Sleeps(), (std::vector<Platform::Milliseconds>{Platform::Milliseconds(8000),
                                                                          Platform::Milliseconds(5000)}));
}

// Counts the refreshes asked of it.
class CountingDisplays : public Testing::MachineDisplays {
public:
    bool RefreshAndReport() override
    {
        ++refreshes;
        return true;
    }
    int refreshes = 0;
};

TEST_F(AllInOneDisplaysTest, AReEnumerationWaitingWhenThePlugInGoesNeverReachesIt)
{
    CountingDisplays displays;
    // Declared after displays, so the link is destroyed before the object it points to.
    WeakLinkOwner<IDisplay> link(&displays);
    ReEnumDisplayJob_Vistrel job(link.Link(), 8000);
    EXPECT_EQ(job.Execute(nullptr).status, JobResult::Done);
    EXPECT_EQ(displays.refreshes, 1);

    // Cuts the link as a departing plug-in would. The same job object then ends as Cancelled and
    // the count stays at 1, so the link is looked up on each run and not kept from the first.
    link.Cut();
    EXPECT_EQ(job.Execute(nullptr).status, JobResult::Cancelled);
    EXPECT_EQ(displays.refreshes, 1);
    // Queued behind any other re-enumeration, the earlier one is dropped.
    const ReEnumDisplayJob plain{WeakLink<IDisplay>()};
    // Checked in both directions, as either kind may be the one already waiting. The two differ in
    // type, delay and link, and none of these keeps them from counting as the same job.
    EXPECT_TRUE(plain.IsSameJob(&job));
    EXPECT_TRUE(job.IsSameJob(&plain));
}

} // namespace
} // namespace Lumira
