/*
 * Checks the view model that stands between a web page and the brightness, input and night
 * settings of the displays. Requests enter through the presenter as getData, setData or call and
 * reach the on-screen-display double for the panel or the DDC double for an external monitor.
 * Events travel the other way, from a plug-in through the product to the page's update_Data
 * function. The doubles log what reaches them, so a test sets a selection, acts and then compares
 * the logs. Build has to come first in a test, and the raw plug-in pointers are valid only while
 * the app exists.
 */
#include "Vistrel/ui/viewmodels/OSD_VM.h"

#include "Vistrel/core/events/HDREventArg.h"
#include "Vistrel/core/events/VcpEventArgs.h"
#include "Vistrel/core/features/INightModeSchedule.h"
#include "Vistrel/core/features/IOsd.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/OsdDoubles.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"
#include "Vistrel/plugins/testing/ServicePluginDoubles.h"
#include "Vistrel/plugins/testing/ZentuServiceDouble.h"
#include "Vistrel/ui/HtmlPresenter.h"
#include "Vistrel/core/tests/CoreTestWindows.h"
#include "Vistrel/ui/IGui.h"

#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace Lumira {
namespace {

using namespace std::chrono_literals;
using Testing::MonitorCode;

// The page sees these ids as the numbers 1 and 2 in "disp".
constexpr std::uint32_t Panel = 0x10001;
constexpr std::uint32_t External = 0x10002;
// Subsystem ids for the first adapter. Changing only this value switches the view model between
// ordinary, type 8 and maker behaviour.
constexpr std::uint32_t OtherComputer = 0x11111E2B;
constexpr std::uint32_t Type8Computer = 0x27001E2B;
constexpr std::uint32_t MakersComputer = 0x22D81E2B;

using OsdCall = std::tuple<std::string, std::uint32_t, std::int32_t, std::int32_t>;

// The on-screen-display plug-in: values and lists per code, every call logged.
class PanelOsd : public PlugInBase, public IOsd {
public:
    explicit PanelOsd(IProduct* owner) : PlugInBase(owner, PluginIds::Osd) {}

    std::map<std::int32_t, MonitorCode> codes;
    std::vector<OsdCall> calls;

    // Refreshes and resets share the log with writes, so tests that care only about values sent
    // use this filtered list.
    std::vector<OsdCall> Writes() const
    {
        std::vector<OsdCall> writes;
        for (const auto& call : calls) {
            if (std::get<0>(call) == "write") {
                writes.push_back(call);
            }
        }
        return writes;
    }
    void Raise(std::int32_t code, std::int32_t value)
    {
        // The event names no display: its display field is 0, and the view model has to tell that
        // it belongs to the panel.
        const VcpEventArgs event("vcp" + std::to_string(code), 0, code, value, 100, 0);
        GetOwner()->RaiseData(PluginIds::Osd, &event);
    }

    bool RestoreFactoryDefaults(std::uint32_t display) override
    {
        calls.emplace_back("reset", display, 0, 0);
        return true;
    }
    bool RefreshValues(std::uint32_t display, const std::vector<std::uint8_t>& list, PostKind) override
    {
        // One entry per code, so an empty list leaves no trace in the log.
        for (std::uint8_t code : list) {
            calls.emplace_back("refresh", display, code, 0);
        }
        return true;
    }
    bool RefreshValue(std::uint32_t, std::uint8_t) override { return false; }
    bool GetSupportedValues(std::uint32_t, std::uint8_t code, std::vector<std::uint16_t>& values) override
    {
        const auto found = codes.find(code);
        if (found == codes.end()) {
            return false;
        }
        // A known code without listed values still answers true with an empty list, which is how a
        // continuous control such as brightness looks.
        values.assign(found->second.values.begin(), found->second.values.end());
        return true;
    }
    bool GetValue(std::uint32_t, std::uint8_t code, std::uint16_t& minimum, std::uint16_t& maximum,
                  std::uint16_t& current) override
    {
        const auto found = codes.find(code);
        if (found == codes.end()) {
            return false;
        }
        minimum = static_cast<std::uint16_t>(found->second.minimum);
        maximum = static_cast<std::uint16_t>(found->second.maximum);
        current = static_cast<std::uint16_t>(found->second.current);
        return true;
    }
    bool QueryValue(std::uint32_t, std::uint8_t, std::uint16_t&, std::uint16_t&, std::uint16_t&) override
    {
        return false;
    }
    bool SetValueAsync(std::uint32_t display, std::uint8_t code, std::uint16_t value) override
    {
        // The write is logged but not applied to codes, so a later read still gives the value the
        // test set up.
        calls.emplace_back("write", display, code, value);
        return true;
    }
    // The methods that answer false here stand for paths the view model must not depend on; a
    // write through this one would be missing from the log.
    bool SetValue(std::uint32_t, std::uint8_t, std::uint16_t) override { return false; }
    bool SwitchToComputerInput(std::uint32_t) override { return false; }
    bool SwitchToExternalInput(std::uint32_t) override { return false; }
    bool PostJob(const std::shared_ptr<ILumiraJob>&, std::shared_ptr<IWorkToken>*) override { return false; }
    void ApplyViewMode(std::uint32_t, std::uint16_t) override {}
    bool GetValueForService(std::uint32_t, std::uint8_t, std::uint16_t&, std::uint16_t&, std::uint16_t&) override
    {
        return false;
    }
};

// The all-in-one DDC plug-in: the monitor table and its night schedule.
class NightTableDdc : public Testing::MonitorTableDdc, public Testing::NightScheduleDouble {
public:
    explicit NightTableDdc(IProduct* owner) : MonitorTableDdc(owner)
    {
        // These are the values expected in the ddc.night_mode reply: mode 8, choices 7 and 8, and
        // "imp" 1.
        defaultMode = 8;
        values = {7, 8};
        known = 1;
    }
};

// The page: every call of a page function as "function(first argument)".
// Page functions run as jobs on the page window's thread: this test's, which
// runs them whenever it reads the calls.
struct Page : IGui {
    Page() : window(Testing::MakeTestWindow()) {}
    ~Page() override { Platform::DestroyWindow(window); }
    HWND GetHwnd() override { return window; }
    bool CallScript(const std::string& function, const std::vector<std::string>& args) override
    {
        std::lock_guard lock(mutex);
        calls.push_back(function + "(" + (args.empty() ? std::string() : args[0]) + ")");
        return true;
    }
    std::int32_t Zoom(std::int32_t percent) override { return percent; }
    std::vector<std::string> Calls()
    {
        // Messages are pumped before the lock is taken. The pumped jobs call CallScript, which
        // takes the same mutex, so pumping under the lock would block this thread on itself.
        Testing::PumpMessages();
        std::lock_guard lock(mutex);
        // Reading also empties the log, so a test can call this once to discard earlier events and
        // then see only new ones.
        return std::exchange(calls, {});
    }
    HWND window;
    std::mutex mutex;
    std::vector<std::string> calls;
};

// A presenter with only the on-screen-display view model, as the product line registers it.
class OsdPresenter : public HtmlPresenter {
public:
    void CreateViewModels() override
    {
        ClearViewModels();
        AddViewModel("osd", std::make_unique<OSD_VM>(this, GetProduct()));
        // Both prefixes lead to one view model, and a reply may carry the other name: ddc.vcp96 is
        // answered as osd.vcp96.
        AddSecondName("ddc", "osd");
    }
};

// The defaults describe a machine with all plug-in parts; a test changes only what it is about.
struct Parts {
    std::uint32_t subsystem = OtherComputer;
    bool night = true;
    bool service = true;
};

class OsdViewModelTest : public Platform::Testing::PlatformTest {
protected:
    void TearDown() override
    {
        // The presenter goes before the app, because its view model uses the product and plug-ins
        // the app owns.
        presenter_.reset();
        app_.reset();
    }

    // The panel on DISPLAY1 (internal connection), an external monitor on DISPLAY2.
    void Build(Parts parts = {})
    {
        Platform::SimulatedMachine machine;
        for (int number : {1, 2}) {
            auto& adapter = Simulators::AddAdapter(
                machine, Simulators::MakeAdapter("gpu" + std::to_string(number), "Graphics", 0x8086, 0x9A49,
                                                 number == 1 ? parts.subsystem : OtherComputer));
            // Each monitor has its own adapter, and the serial number tells the two otherwise
            // equal models apart.
            auto monitor = Simulators::MakeMonitor("m" + std::to_string(number), "NVK", 0x0A0A,
                                                   "Monitor " + std::to_string(number));
            monitor.serialNumber = static_cast<std::uint32_t>(number);
            adapter.outputs.push_back(
                Simulators::MakeOutput(number, RECT{1920 * (number - 1), 0, 1920 * number, 1080}, monitor));
            adapter.outputs.back().primary = number == 1;
        }
        ASSERT_TRUE(Platform::SetCurrentMachine(machine));
        app_ = std::make_unique<App>([this](App&) {
            auto product = std::make_unique<Testing::PluginTestProduct>();
            // The app owns the product; this pointer is only borrowed for registering plug-ins and
            // raising events.
            product_ = product.get();
            return product;
        });
        app_->Init();
        ASSERT_NE(product_, nullptr);
        product_->Register(PluginIds::Displays, Testing::MakePluginFactory([this](IProduct* owner) -> IPlugin* {
            displays_ = new Testing::MachineDisplaysPlugin(owner);
            // The changed output technology is what makes DISPLAY1 count as the built-in panel.
            displays_->Amend(Panel, [](DisplayInfo& r) { r.outputTechnology = 11; });
            displays_->Amend(External, [](DisplayInfo& r) { r.outputTechnology = 5; });
            return displays_;
        }));
        // Copied into a local so that the factory, which runs later, does not refer to the
        // parameter.
        const bool night = parts.night;
        product_->Register(PluginIds::Ddc, Testing::MakePluginFactory([this, night](IProduct* owner) -> IPlugin* {
            ddc_ = night ? new NightTableDdc(owner) : new Testing::MonitorTableDdc(owner);
            return ddc_;
        }));
        product_->Register(PluginIds::Osd, Testing::MakePluginFactory([this](IProduct* owner) -> IPlugin* {
            osd_ = new PanelOsd(owner);
            return osd_;
        }));
        if (parts.service) {
            product_->Register(PluginIds::DisplayService,
                               Testing::MakePluginFactory([this](IProduct* owner) -> IPlugin* {
                                   service_ = new Testing::ZentuServiceDouble(owner);
                                   return service_;
                               }));
        }
        product_->Register(PluginIds::ColorModes, Testing::MakePluginFactory([](IProduct* owner) -> IPlugin* {
            return new Testing::ColorModeDouble(owner);
        }));
        // Plug-ins are created when first asked for, and the factories set displays_, ddc_ and
        // osd_. Asking here fills those pointers before the next lines use them.
        for (PluginID id : {PluginIds::Displays, PluginIds::Ddc, PluginIds::Osd}) {
            product_->GetPlugin(id);
        }
        // The two plug-ins hold different brightness values, 50 and 70, so a reply shows which of
        // them was read.
        ddc_->SetCode(External, 0x10, MonitorCode(0, 100, 50));
        ddc_->SetCode(External, 0x60, MonitorCode(0, 0, 15, {15, 17}));
        osd_->codes[0x10] = MonitorCode(0, 100, 70);
        osd_->codes[0xDC] = MonitorCode(0, 20, 5);
        // Made last, so the view model finds the plug-ins and their codes complete.
        presenter_ = std::make_unique<OsdPresenter>();
        presenter_->Attach(&page_);
    }

    void Select(std::uint32_t display)
    {
        // The record is changed first and the event raised after it, so a listener that looks up
        // the current display finds the new one.
        displays_->SetCurrent(display);
        const DataEventArgs changed("control_disp_changed");
        product_->RaiseData(PluginIds::Displays, &changed);
    }
    std::string Get(const std::string& key)
    {
        std::string out;
        presenter_->getData(key, out);
        return out;
    }
    void RaiseDdcSync(std::uint32_t display, std::int32_t code, std::int32_t value)
    {
        const VcpEventArgs event("ddc_sync", display, code, value, 100, 0);
        product_->RaiseData(PluginIds::Ddc, &event);
    }

    std::unique_ptr<App> app_;
    Testing::PluginTestProduct* product_ = nullptr;
    Testing::MachineDisplaysPlugin* displays_ = nullptr;
    Testing::MonitorTableDdc* ddc_ = nullptr;
    PanelOsd* osd_ = nullptr;
    Testing::ZentuServiceDouble* service_ = nullptr;
    Page page_;
    std::unique_ptr<OsdPresenter> presenter_;
};

// A code with listed values is answered with "values", a continuous one with "min" and "max". A
// cap key leaves out the current value, and code 999 is no monitor code yet still gets a 0 to 1
// answer.
TEST_F(OsdViewModelTest, ReadsGoThroughThePlugInOfTheSelectedDisplay)
{
    Build();
    Select(External);
    EXPECT_EQ(Get("osd.vcp16"), R"({"name":"osd.vcp16","disp":2,"supported":1,"value":50,"min":0,"max":100})");
    EXPECT_EQ(Get("ddc.vcp96"), R"({"name":"osd.vcp96","disp":2,"supported":1,"value":15,"values":["15","17"]})");
    EXPECT_EQ(Get("osd.cap96"), R"({"name":"osd.cap96","supported":1,"values":["15","17"]})");
    EXPECT_EQ(Get("osd.cap18"), R"({"name":"osd.cap18","supported":0})");
    EXPECT_EQ(Get("osd.vcp999"), R"({"name":"osd.vcp999","disp":2,"supported":1,"value":0,"min":0,"max":1})");
    Select(Panel);
    // Brightness 70 can only have come from the on-screen-display plug-in, since the DDC table
    // says 50.
    EXPECT_EQ(Get("osd.vcp16"), R"({"name":"osd.vcp16","disp":1,"supported":1,"value":70,"min":0,"max":100})");
    // The panel's read did not reach the DDC plug-in.
    EXPECT_EQ(ddc_->Reads().size(), 2u);
    // Night replies are named ddc even when asked for as osd.
    EXPECT_EQ(Get("osd.night_schedule_begin"), R"({"name":"ddc.night_schedule_begin","hour":22,"minute":30})");
    EXPECT_EQ(Get("osd.night_mode"), R"({"name":"ddc.night_mode","supported":1,"value":8,"values":["7","8"],"imp":1})");
    EXPECT_EQ(Get("osd.unknown"), "");
}

TEST_F(OsdViewModelTest, APanelBrightnessEventWithinHalfASecondOfOurWriteIsItsEcho)
{
    Build();
    Select(Panel);
    // Starts the test away from the clock's first tick, so the write below has a tick of its own.
    TestClock().Advance(1000ms);
    ASSERT_TRUE(presenter_->setData("osd.vcp16", "40"));
    EXPECT_EQ(osd_->Writes(), (std::vector<OsdCall>{{"write", Panel, 16, 40}}));
    EXPECT_TRUE(ddc_->Writes().empty());
    page_.Calls();
    // 300 ms after the write the event is taken as its echo and dropped; after the second step 600
    // ms have passed and the same event is published.
    TestClock().Advance(300ms);
    osd_->Raise(16, 40);
    EXPECT_TRUE(page_.Calls().empty());
    // Only brightness is held back: code 18 gets through inside the same half second.
    osd_->Raise(18, 3);
    EXPECT_EQ(page_.Calls().size(), 1u);
    TestClock().Advance(300ms);
    osd_->Raise(16, 40);
    // The event carried display 0, and the page is told display 1, the panel.
    EXPECT_EQ(page_.Calls(), std::vector<std::string>{
                                 R"(update_Data({"name":"osd.vcp16","value":40,"disp":1,"supported":1,"max":100}))"});
}

TEST_F(OsdViewModelTest, TheEchoWindowSurvivesTheTickCounterWrapping)
{
    Build();
    Select(Panel);
    // Counted from 0xFFFFFF00, the first event comes 0x1F0 = 496 ms later and is an echo; the
    // second comes 0x200 = 512 ms later and is published. The low 32 bits wrap in between, so
    // comparing ticks directly instead of their difference would fail here.
    for (const auto& [eventTick, published] : {std::pair{0x1'000000F0ull, false}, std::pair{0x1'00000100ull, true}}) {
        TestClock().SetTickCount64(0xFFFFFF00ull);
        ASSERT_TRUE(presenter_->setData("osd.vcp16", "40"));
        page_.Calls();
        TestClock().SetTickCount64(eventTick);
        osd_->Raise(16, 40);
        EXPECT_EQ(page_.Calls().size(), published ? 1u : 0u) << std::hex << eventTick;
    }
}

// For a display that is not selected the number goes into the key as well, as osd.2.vcp16, so the
// page does not take the value for that of the selected one.
TEST_F(OsdViewModelTest, AnEventOfAnotherDisplayCarriesItsNumber)
{
    Build();
    Select(Panel);
    page_.Calls();
    RaiseDdcSync(External, 16, 40);
    RaiseDdcSync(Panel, 16, 41);
    EXPECT_EQ(page_.Calls(),
              (std::vector<std::string>{
                  R"(update_Data({"name":"osd.2.vcp16","value":40,"disp":2,"supported":1,"max":100}))",
                  R"(update_Data({"name":"osd.vcp16","value":41,"disp":1,"supported":1,"max":100}))"}));
}

TEST_F(OsdViewModelTest, SetNeedsExactlyTwoNumbersAndTheInputAlwaysGoesOverDdc)
{
    Build();
    Select(Panel);
    // The command answers an empty text whether it worked or not, so the refusals show only in the
    // write logs. Too many or too few numbers, a piece that is no number, code 300 and value -1
    // all write nothing.
    for (const char* argument : {"16,1,2", "16", "", "16,abc", "300,1", "16,-1"}) {
        EXPECT_EQ(presenter_->call("osd.set", argument), "") << argument;
    }
    EXPECT_TRUE(osd_->Writes().empty());
    EXPECT_TRUE(ddc_->Writes().empty());
    // Code 96 is the input source. It goes to the DDC plug-in even with the panel selected, while
    // brightness goes to the panel's own plug-in.
    presenter_->call("osd.set", "96,17");
    presenter_->call("osd.set", "16,30");
    EXPECT_EQ(ddc_->Writes(), (std::vector<Testing::DdcCall>{{Panel, 96, 17}}));
    EXPECT_EQ(osd_->Writes(), (std::vector<OsdCall>{{"write", Panel, 16, 30}}));
}

// A code has to fit 8 bits and a value 16. Without the check, code 300 would be sent as 44 and
// value 70000 as 4464, each a valid number with another meaning.
TEST_F(OsdViewModelTest, WritesRefuseWhatNoMonitorCodeOrValueCanHold)
{
    Build();
    Select(External);
    for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>>{
             {"osd.vcp300", "5"}, {"osd.vcp99999999999", "5"}, {"osd.vcp16", "70000"}, {"osd.vcp16", "-1"},
             {"osd.vcp16", "99999999999"}, {"osd.brightness", "5"}}) {
        EXPECT_FALSE(presenter_->setData(key, value)) << key << "=" << value;
    }
    EXPECT_TRUE(ddc_->Writes().empty());
    // Leading blanks are allowed, so " 45" is written as 45.
    EXPECT_TRUE(presenter_->setData("osd.vcp16", " 45"));
    EXPECT_EQ(ddc_->Writes(), (std::vector<Testing::DdcCall>{{External, 16, 45}}));
}

TEST_F(OsdViewModelTest, AValueTheDisplayDoesNotListIsRefusedAndNotWritten)
{
    Build();
    // 7 lies between minimum and maximum but is not listed, which shows that the list decides and
    // not the range.
    osd_->codes[0xDC] = MonitorCode(0, 13, 0, {0, 10, 11, 12, 13});
    osd_->codes[0x10] = MonitorCode(0, 100, 70, {0, 50, 100});
    struct Case {
        std::uint32_t display;
        const char* key;
        const char* value;
        bool taken;
    };
    for (const Case& c : std::vector<Case>{{Panel, "osd.vcp220", "7", false},
                                           {Panel, "osd.vcp220", "14", false},
                                           {Panel, "osd.vcp220", "11", true},
                                           {Panel, "osd.vcp16", "45", true}, // mapped to its nearest step
                                           {External, "osd.vcp96", "16", false},
                                           {External, "osd.vcp96", "17", true},
                                           {External, "osd.vcp16", "45", true}}) { // continuous: no list
        Select(c.display);
        osd_->calls.clear();
        // The DDC log cannot be cleared here, so new writes are counted against its earlier size.
        const std::size_t before = ddc_->Writes().size();
        EXPECT_EQ(presenter_->setData(c.key, c.value), c.taken) << c.key << "=" << c.value;
        const std::size_t writes = osd_->Writes().size() + ddc_->Writes().size() - before;
        EXPECT_EQ(writes, c.taken ? 1u : 0u) << c.key << "=" << c.value;
    }
    Select(Panel);
    osd_->calls.clear();
    const std::size_t before = ddc_->Writes().size();
    // The osd.set command has to obey the same lists as setData. Being silent, it is checked by
    // the absence of writes.
    presenter_->call("osd.set", "220,7");
    Select(External);
    presenter_->call("osd.set", "96,16");
    EXPECT_TRUE(osd_->Writes().empty());
    EXPECT_EQ(ddc_->Writes().size(), before);
    Select(Panel);
    presenter_->call("osd.set", "220,12");
    EXPECT_EQ(osd_->Writes(), (std::vector<OsdCall>{{"write", Panel, 0xDC, 12}}));
}

// Reading and writing have to agree on the display. Code 18 is read from the panel although the
// external monitor is selected, so the write must also go to the panel and leave the DDC plug-in
// alone.
TEST_F(OsdViewModelTest, OnTheMakersSystemsAWriteChangesTheProductDisplaysControlItsReadShows)
{
    Build({MakersComputer});
    osd_->codes[0x12] = MonitorCode(0, 100, 50);
    Select(External);
    // The read answers for the panel whichever display is selected.
    EXPECT_EQ(Get("osd.vcp18"), R"({"name":"osd.vcp18","disp":1,"supported":1,"value":50,"min":0,"max":100})");
    ASSERT_TRUE(presenter_->setData("osd.vcp18", "30"));
    EXPECT_EQ(osd_->Writes(), (std::vector<OsdCall>{{"write", Panel, 0x12, 30}}));
    EXPECT_TRUE(ddc_->Writes().empty());
}

// No display is selected and no code is set for this; the differing subsystem id is what gives
// these answers.
TEST_F(OsdViewModelTest, CalibrationFollowsTheMonitorType)
{
    Build({Type8Computer});
    EXPECT_EQ(Get("osd.calibrated_mode"), R"({"name":"osd.calibrated_mode","supported":1,"value":3})");
    EXPECT_EQ(Get("osd.calibrated_system"), R"({"name":"osd.calibrated_system","supported":1,"value":0})");
    EXPECT_EQ(presenter_->call("osd.is_quaro", ""), "1");
    EXPECT_EQ(presenter_->call("osd.is_laptop", ""), "0");
}

// State 0 stops reads, which then answer an empty text, and the page is told through
// ddc.enumeration. The ready state allows reads again, but the earlier selection does not come
// back.
TEST_F(OsdViewModelTest, TheDdcPlugInsStatesRestrictThePresenterAndTellThePage)
{
    Build();
    Select(External);
    page_.Calls();
    ddc_->ChangeState(0);
    EXPECT_EQ(Get("osd.vcp16"), "");
    EXPECT_EQ(page_.Calls(), std::vector<std::string>{R"(update_Data({"name":"ddc.enumeration","value":0}))"});
    ddc_->ChangeState(IPlugin::Ready);
    EXPECT_EQ(page_.Calls(), std::vector<std::string>{R"(update_Data({"name":"ddc.enumeration","value":1}))"});
    EXPECT_EQ(presenter_->call("ddc.is_ready", ""), "1");
    // State 0 went back to the plug-ins' own default display.
    auto* model = dynamic_cast<OSD_VM*>(presenter_->ViewModel("osd"));
    ASSERT_NE(model, nullptr);
    // 0 means no display chosen by the view model; reads then go to the plug-ins' current display,
    // here still the external monitor, number 2.
    EXPECT_EQ(model->SelectedDisplay(), 0u);
    // The first 28 characters end just after the display number, so the comparison does not depend
    // on the rest of the reply.
    EXPECT_EQ(Get("osd.vcp16").substr(0, 28), R"({"name":"osd.vcp16","disp":2)");
}

TEST_F(OsdViewModelTest, TheFirstLutOnlyWriteFlashesDisplayMode10Once)
{
    Build();
    Select(Panel);
    ASSERT_TRUE(presenter_->setData("osd.vcp999", "1"));
    // The mode goes to 0, then 10, then back to 5, the current value Build gave code 0xDC.
    // Restoring it matters because the user never asked for a mode change.
    EXPECT_EQ(osd_->Writes(), (std::vector<OsdCall>{{"write", Panel, 0xDC, 0},
                                                    {"write", Panel, 0xDC, 10},
                                                    {"write", Panel, 0xDC, 5}}));
    // The stored zero marks the first run as done, so the next write of code 999 leaves the
    // display mode alone.
    EXPECT_EQ(product_->dwords.at({"", "Intel3dlFirstRunHack"}), 0u);
    EXPECT_EQ(service_->Requests(), (std::vector<Testing::ZentuRequest>{{"ReportFirstRun", "", {0}}}));
    osd_->calls.clear();
    ASSERT_TRUE(presenter_->setData("osd.vcp999", "0"));
    EXPECT_TRUE(osd_->Writes().empty());
    EXPECT_TRUE(ddc_->Writes().empty());
}

// Without the service the write of code 999 is refused before any mode is touched. Without a
// schedule the mode and on/off keys say unsupported, while the begin time answers an empty text.
TEST_F(OsdViewModelTest, MissingPlugInPartsAnswerFalseOrUnsupported)
{
    Build({OtherComputer, false, false});
    Select(Panel);
    EXPECT_FALSE(presenter_->setData("osd.vcp999", "1"));
    EXPECT_TRUE(osd_->Writes().empty());
    EXPECT_EQ(Get("ddc.night_schedule_begin"), "");
    EXPECT_EQ(Get("ddc.night_mode"), R"({"name":"ddc.night_mode","supported":0,"value":0,"imp":0})");
    EXPECT_EQ(Get("ddc.night_schedule_on"), R"({"name":"ddc.night_schedule_on","value":0,"supported":0})");
    EXPECT_FALSE(presenter_->setData("ddc.night_mode", "7"));
    for (const char* command : {"set_night_begin_time", "set_night_mode", "enable_night_mode"}) {
        // Silence is the normal answer of these commands too, so this checks that they cope
        // without a schedule.
        EXPECT_EQ(presenter_->call(std::string("ddc.") + command, "1,2"), "") << command;
    }
}

TEST_F(OsdViewModelTest, TheScheduleKeysAndCommandsEachReachTheirPartOfTheSchedule)
{
    Build();
    auto* night = dynamic_cast<NightTableDdc*>(ddc_);
    ASSERT_NE(night, nullptr);
    EXPECT_TRUE(presenter_->setData("ddc.night_mode", "7"));
    // The mode is stored under display 0, since none was selected in this test.
    EXPECT_EQ(night->modes, (std::map<std::uint32_t, std::int32_t>{{0, 7}}));
    EXPECT_TRUE(presenter_->setData("ddc.night_schedule_on", "1"));
    EXPECT_TRUE(night->enabled);
    EXPECT_EQ(Get("ddc.night_schedule_on"), R"({"name":"ddc.night_schedule_on","value":1,"supported":1})");
    presenter_->call("ddc.enable_night_mode", "0");
    EXPECT_FALSE(night->enabled);
    presenter_->call("ddc.set_night_mode", " 8 ");
    EXPECT_EQ(night->modes, (std::map<std::uint32_t, std::int32_t>{{0, 8}}));
    presenter_->call("ddc.set_night_begin_time", "21,5");
    presenter_->call("ddc.set_night_end_time", "7,45");
    // A time needs hour and minute. The lone 8 is ignored, so the end time stays 7:45.
    presenter_->call("ddc.set_night_end_time", "8");
    EXPECT_EQ(Get("ddc.night_schedule_begin"), R"({"name":"ddc.night_schedule_begin","hour":21,"minute":5})");
    EXPECT_EQ(Get("ddc.night_schedule_end"), R"({"name":"ddc.night_schedule_end","hour":7,"minute":45})");
}

// Codes and values are read as the C library converts them: no number is 0,
// digits past the 32-bit range are its nearest limit.
TEST_F(OsdViewModelTest, AValueWithoutANumberIsZeroAndIsTaken)
{
    Build();
    Select(External);
    auto* night = dynamic_cast<NightTableDdc*>(ddc_);
    ASSERT_NE(night, nullptr);
    for (const char* value : {"", "abc", " -x", "+"}) {
        // Mode and switch are set to other values first, so that the zero and the false checked
        // below must come from this round.
        night->modes[0] = 7;
        night->enabled = true;
        const std::size_t writes = ddc_->Writes().size();
        EXPECT_TRUE(presenter_->setData("osd.vcp16", value)) << value;
        EXPECT_TRUE(presenter_->setData("ddc.night_mode", value)) << value;
        EXPECT_TRUE(presenter_->setData("ddc.night_schedule_on", value)) << value;
        ASSERT_EQ(ddc_->Writes().size(), writes + 1) << value;
        // Zero really is sent to the monitor, unlike with osd.set, which refuses a piece that is
        // no number.
        EXPECT_EQ(ddc_->Writes().back(), (Testing::DdcCall{External, 16, 0})) << value;
        EXPECT_EQ(night->modes.at(0), 0) << value;
        EXPECT_FALSE(night->enabled) << value;
    }
}

TEST_F(OsdViewModelTest, DigitsPastTheRangeAreItsNearestLimitNotCodeOrValueZero)
{
    Build();
    Select(External);
    auto* night = dynamic_cast<NightTableDdc*>(ddc_);
    ASSERT_NE(night, nullptr);
    // Code 0 is made readable on purpose: if an overflowing code fell back to 0, the reply would
    // say supported.
    ddc_->SetCode(External, 0, MonitorCode(0, 100, 1));
    // The name in the reply shows the limit that was used, 2147483647, which is too large for a
    // monitor code and therefore unsupported.
    EXPECT_EQ(Get("osd.vcp99999999999"), R"({"name":"osd.vcp2147483647","disp":2,"supported":0})");
    EXPECT_EQ(Get("osd.vcp-99999999999"), R"({"name":"osd.vcp-2147483648","disp":2,"supported":0})");
    EXPECT_FALSE(presenter_->setData("osd.vcp99999999999", "5"));
    EXPECT_TRUE(ddc_->Writes().empty());

    const struct {
        const char* value;
        std::int32_t mode;
        bool scheduled;
    } cases[] = {{"99999999999", INT32_MAX, true}, {"-99999999999", INT32_MIN, true}, {" 12ab", 12, true}};
    for (const auto& c : cases) {
        night->enabled = false;
        EXPECT_TRUE(presenter_->setData("ddc.night_mode", c.value)) << c.value;
        EXPECT_EQ(night->modes.at(0), c.mode) << c.value;
        EXPECT_TRUE(presenter_->setData("ddc.night_schedule_on", c.value)) << c.value;
        EXPECT_EQ(night->enabled, c.scheduled) << c.value;
        // The commands of the same names read their argument the same way.
        night->modes.clear();
        night->enabled = false;
        presenter_->call("ddc.set_night_mode", c.value);
        presenter_->call("ddc.enable_night_mode", c.value);
        EXPECT_EQ(night->modes.at(0), c.mode) << c.value;
        EXPECT_EQ(night->enabled, c.scheduled) << c.value;
    }
}

TEST_F(OsdViewModelTest, TheSelectionCommandsPickThePanelOrTheControlDisplayAndAnswerNothing)
{
    Build();
    ddc_->SetCode(External, VcpCode::VcpVersion, MonitorCode(0, 0, 0x22));
    Select(External);
    auto* model = dynamic_cast<OSD_VM*>(presenter_->ViewModel("osd"));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(presenter_->call("osd.getinfo", "supported"), "1");
    // The argument is compared with regard to case, so a capital letter gives an empty answer.
    EXPECT_EQ(presenter_->call("osd.getinfo", "Supported"), "");
    EXPECT_EQ(presenter_->call("osd.select_internal_disp", ""), "");
    EXPECT_EQ(model->SelectedDisplay(), Panel);
    EXPECT_EQ(presenter_->call("osd.getinfo", "supported"), "1");
    EXPECT_EQ(Get("ddc.supported"), R"({"name":"ddc.supported","supported":1,"value":1})");
    EXPECT_EQ(presenter_->call("osd.select_control_disp", ""), "");
    // Choosing the control display stores 0 instead of an id, which leaves the choice to the
    // plug-ins.
    EXPECT_EQ(model->SelectedDisplay(), 0u);
    EXPECT_EQ(presenter_->call("osd.is_lbl_supported", ""), "0");
}

// A reset takes a different path for each display: the panel uses its plug-in's factory reset, the
// external monitor gets code 4 with value 1. Both have to clear the cookie, and so does writing
// code 4 directly.
TEST_F(OsdViewModelTest, ResetAndCode4ClearTheHdmiWarning)
{
    Build();
    for (std::uint32_t display : {Panel, External}) {
        Select(display);
        // Set again in each round, because the previous reset removed it.
        presenter_->SetCookie("hide_hdmi_warning", "1");
        presenter_->call("osd.reset", "");
        std::string value;
        EXPECT_FALSE(presenter_->GetCookie("hide_hdmi_warning", value)) << display;
    }
    EXPECT_EQ(osd_->calls, (std::vector<OsdCall>{{"reset", Panel, 0, 0}}));
    EXPECT_EQ(ddc_->Writes(), (std::vector<Testing::DdcCall>{{External, 4, 1}}));
    presenter_->SetCookie("hide_hdmi_warning", "1");
    EXPECT_TRUE(presenter_->setData("osd.vcp4", "1"));
    std::string value;
    EXPECT_FALSE(presenter_->GetCookie("hide_hdmi_warning", value));
}

TEST_F(OsdViewModelTest, UpdateAndBackgroundUpdateRequestTheSameReads)
{
    Build();
    Select(External);
    presenter_->call("osd.update", "16,18");
    presenter_->call("osd.background_update", "16,18");
    presenter_->call("osd.update", "16,x");
    // The third command contains a piece that is no number, so the whole list is dropped and only
    // two requests remain.
    ASSERT_EQ(ddc_->synced.size(), 2u);
    EXPECT_EQ(ddc_->synced[0], ddc_->synced[1]);
    EXPECT_EQ(ddc_->synced[0].second, (std::vector<std::int32_t>{16, 18}));
    Select(Panel);
    presenter_->call("osd.update", "16,300");
    // A number too large for a monitor code is left out by itself: 300 is skipped and 16 is still
    // refreshed.
    EXPECT_EQ(osd_->calls, (std::vector<OsdCall>{{"refresh", Panel, 16, 0}}));
}

TEST_F(OsdViewModelTest, HdrEventsReachThePageAndNoEventOutlivesTheViewModel)
{
    Build();
    page_.Calls();
    const HDREventArg on(1);
    product_->RaiseData(PluginIds::Displays, &on);
    EXPECT_EQ(page_.Calls(), std::vector<std::string>{R"(update_Data({"name":"display.hdr","value":1}))"});
    // The page outlives the presenter here. An event sent to a destroyed view model would use
    // freed memory, so its handlers have to be gone with it.
    presenter_.reset();
    RaiseDdcSync(External, 16, 40);
    ddc_->ChangeState(0);
    EXPECT_TRUE(page_.Calls().empty());
}

TEST_F(OsdViewModelTest, ACodeListIsCutAtCommasAndAPieceThatIsNoNumberAsksForNothing)
{
    Build();
    Select(External);
    using List = std::vector<std::int32_t>;
    // A trailing comma and characters after the digits are accepted. An empty piece between
    // commas, or digits past the 32-bit range, drop the whole list, so 16 is not requested either.
    const struct {
        const char* codes;
        std::optional<List> asked;
    } cases[] = {{"16", List{16}},          {"16, 18,", List{16, 18}}, {" 16x,+18", List{16, 18}},
                 {"", std::nullopt},        {"16,,18", std::nullopt},  {"a", std::nullopt},
                 {"16,99999999999", std::nullopt}};
    for (const auto& c : cases) {
        const std::size_t before = ddc_->synced.size();
        EXPECT_EQ(presenter_->call("osd.update", c.codes), "") << c.codes;
        // Both outcomes answer an empty text, so the number of sync requests is what tells them
        // apart.
        ASSERT_EQ(ddc_->synced.size(), before + (c.asked ? 1 : 0)) << c.codes;
        if (c.asked) {
            EXPECT_EQ(ddc_->synced.back().second, *c.asked) << c.codes;
        }
    }
}

} // namespace
} // namespace Lumira
