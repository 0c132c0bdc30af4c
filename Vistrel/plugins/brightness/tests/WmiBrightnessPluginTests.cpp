/*
 * Tests WmiBrightnessPlugin against WMI classes filled by the test, recorded power scheme writes
 * and a listener that counts events. The fixture sets up one panel and registers the listener,
 * then Make builds the plug-in and waits for its watch. A test changes the panel or injects a
 * connect fault before Make, because the plug-in has to start with that state. Results are read
 * from the plug-in's answers, the recorded writes and the event count, which goes through Events
 * so that pending WMI events are delivered first.
 */
#include "Vistrel/plugins/brightness/WmiBrightnessPlugin.h"

#include "Vistrel/core/events/DataEventArgs.h"
#include "Vistrel/core/events/IDataEvent.h"
#include "Vistrel/core/features/ILumiraWmiBrightnessService.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Platform/com/ComRuntime.h"
#include "Platform/power/PowerManager.h"
#include "Platform/power/PowerScheme.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/wmi/WbemEvents.h"
#include "Platform/wmi/WmiFaults.h"
#include "Platform/wmi/WmiRepository.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>

namespace Lumira {
namespace {

using namespace Platform;

constexpr std::string_view Wmi = "root\\WMI";
// Both WMI classes carry this same InstanceName, and GetInstanceName is expected to give it back
// unchanged.
const std::string Panel = "DISPLAY\\NRV0A1B\\4&1a2b3c&0&UID265988_0";

class BrightnessEvents : public IDataEvent {
public:
    void OnDataEvent(std::uint32_t source, const DataEventArgs* args) override
    {
        // Events from another source, without arguments or under another name are not counted, so
        // the totals in the tests stand for brightness events alone.
        if (source == WmiBrightnessPlugin::Id && args != nullptr && args->name == "wmibrightness") {
            ++count;
        }
    }
    // Atomic, so the count stays valid if an event is delivered on a thread other than the one
    // running the test.
    std::atomic<int> count{0};
};

// The display service's side for a process without WMI.
class ServiceBrightness : public PlugInBase, public ILumiraWmiBrightnessService {
public:
    explicit ServiceBrightness(IProduct* owner) : PlugInBase(owner, PluginIds::DisplayService) {}
    bool IsSupported(bool& supported) override
    {
        supported = true;
        return true;
    }
    bool GetBrightness(std::int32_t& brightness) override
    {
        brightness = current;
        return true;
    }
    bool SetBrightness(std::int32_t value) override
    {
        // Only records the value and leaves `current` alone, so after a set of 80 GetBrightness
        // still answers 30.
        sets.push_back(value);
        return true;
    }
    bool GetLevels(std::vector<std::int32_t>& levels) override
    {
        levels = {0, 50, 100};
        return true;
    }
    std::int32_t current = 30;
    std::vector<std::int32_t> sets;
};

class WmiBrightnessPluginTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(COINIT_APARTMENTTHREADED)));
        // The default panel stands at 40 with the levels 0, 10 ... 100; tests that need another
        // table call SetPanel again before Make.
        SetPanel(40, Steps(11));
        SetWmiClassForTest(Wmi, "WmiMonitorBrightnessMethods", {WmiRow{{"InstanceName", Panel}, {"Active", true}}});
        product_.AddListener(EventType::Data, WmiBrightnessPlugin::Id, &events_);
    }
    void TearDown() override
    {
        // The plug-in goes first, while the listener, the product and COM it was built on are
        // still there.
        plugin_.reset();
        product_.RemoveListener(EventType::Data, WmiBrightnessPlugin::Id, &events_);
        CoUninitialize();
    }

    // 0, 10, 20 ... in `count` steps.
    static std::vector<std::uint8_t> Steps(int count)
    {
        // Eleven steps end at 100. The values are bytes, so a count above 26 would pass 255 and
        // wrap.
        std::vector<std::uint8_t> levels;
        for (int i = 0; i < count; ++i) {
            levels.push_back(static_cast<std::uint8_t>(i * 10));
        }
        return levels;
    }
    static void SetPanel(std::int32_t current, std::vector<std::uint8_t> levels)
    {
        SetWmiClassForTest(Wmi, "WmiMonitorBrightness",
                           {WmiRow{{"InstanceName", Panel}, {"CurrentBrightness", current}, {"Level", levels}}});
    }

    // Replaces the previous plug-in. The new one is fully constructed before the assignment
    // destroys the old one, so references from an earlier Make are invalid afterwards.
    WmiBrightnessPlugin& Make()
    {
        plugin_ = std::make_unique<WmiBrightnessPlugin>(&product_);
        // Without this wait a test could raise an indication before the watch is subscribed, and
        // the event count would depend on timing.
        plugin_->WaitForWatch();
        return *plugin_;
    }
    int Events()
    {
        // Delivery is asynchronous to the test, so the count is read only after the pending WMI
        // events have been handed over.
        WaitForWmiEventsForTest();
        return events_.count.load();
    }

    Lumira::Testing::PluginTestProduct product_;
    BrightnessEvents events_;
    std::unique_ptr<WmiBrightnessPlugin> plugin_;
};

TEST_F(WmiBrightnessPluginTest, ConvertsBetweenPercentAndTheLevelTable)
{
    auto& plugin = Make();
    std::vector<std::int32_t> levels;
    ASSERT_EQ(plugin.GetLevels(levels), 11);
    EXPECT_EQ(levels.back(), 100);
    // A level between two entries answers for the higher one here: 15 lies between 10 and 20 and
    // gives 20. A level above the table gives 100.
    EXPECT_EQ(plugin.LevelToPercent(15), 20);
    EXPECT_EQ(plugin.LevelToPercent(200), 100);
    struct Case {
        std::int32_t percent;
        std::int32_t level;
    };
    // 54 falls back to the level 50 and 200 is held at the last level. Negative input splits: -5
    // still gives the first level, while -15 gives the last one.
    for (const Case c : {Case{54, 50}, Case{200, 100}, Case{-15, 100}, Case{-5, 0}, Case{100, 100}}) {
        EXPECT_EQ(plugin.PercentToLevel(c.percent), c.level) << c.percent;
    }
    // A second read appends the same table again.
    EXPECT_EQ(plugin.GetLevels(levels), 11);
    EXPECT_EQ(levels.size(), 22u);
}

TEST_F(WmiBrightnessPluginTest, OneLevelAnswersItselfAndNoTableAnswersZero)
{
    // With a single level every input leads to it: any level is 100 percent, and even -40 percent
    // answers 70.
    SetPanel(40, {70});
    auto& one = Make();
    std::vector<std::int32_t> levels;
    one.GetLevels(levels);
    EXPECT_EQ(one.LevelToPercent(3), 100);
    EXPECT_EQ(one.PercentToLevel(-40), 70);

    SetPanel(40, {});
    auto& none = Make();
    EXPECT_EQ(none.GetLevels(levels), 0);
    EXPECT_EQ(none.LevelToPercent(50), 0);
    EXPECT_EQ(none.PercentToLevel(50), 0);
}

TEST_F(WmiBrightnessPluginTest, KeepsAtMostTheTablesRoomOfLevels)
{
    // The 250 levels run from 0 to 249. The plug-in keeps the first 199 of them, so the last one
    // kept is 198.
    std::vector<std::uint8_t> many(250);
    std::iota(many.begin(), many.end(), std::uint8_t{0});
    SetPanel(40, many);
    std::vector<std::int32_t> levels;
    EXPECT_EQ(Make().GetLevels(levels), 199);
    EXPECT_EQ(levels.back(), 198);
}

TEST_F(WmiBrightnessPluginTest, TheCurrentValueSetsNothing)
{
    auto& plugin = Make();
    EXPECT_EQ(plugin.GetInstanceName(), Panel);
    // The panel already stands at 40, so the answer is 0 and neither a power write nor an event
    // may follow.
    EXPECT_EQ(plugin.ApplyBrightness(40), 0);
    EXPECT_TRUE(Power::PowerValueWritesForTest().empty());
    EXPECT_EQ(Events(), 0);
}

TEST_F(WmiBrightnessPluginTest, ASetReachesThePanelThePowerSchemeAndTheListeners)
{
    struct Case {
        std::uint8_t line;
        bool ac;
    };
    // The line status picks which value of the scheme is written: 0 writes the battery value,
    // while 1 and 255 both write the mains value.
    for (const Case c : {Case{1, true}, Case{0, false}, Case{255, true}}) {
        // Each round clears the recorded writes and puts the panel back to 40; otherwise the
        // second set of 70 would meet a panel already at 70 and do nothing.
        Power::ResetPowerForTest();
        SetPanel(40, Steps(11));
        Power::SetAcLineStatusForTest(c.line);
        auto& plugin = Make();
        // Taken after Make, so events left from earlier rounds stay out of the difference checked
        // below.
        const int before = Events();
        EXPECT_EQ(plugin.ApplyBrightness(70), 70);
        EXPECT_EQ(plugin.GetBrightness(), 70);
        const auto writes = Power::PowerValueWritesForTest();
        ASSERT_EQ(writes.size(), 1u) << int(c.line);
        EXPECT_EQ(writes[0].ac, c.ac) << int(c.line);
        EXPECT_EQ(writes[0].value, 70u);
        EXPECT_TRUE(writes[0].setting == Power::GUID_DEVICE_POWER_POLICY_VIDEO_BRIGHTNESS);
        // The plug-in's own announcement and the change the watch sees.
        EXPECT_EQ(Events() - before, 2) << int(c.line);
    }
}

TEST_F(WmiBrightnessPluginTest, AFailedSetStillStoresAndAnnouncesTheValue)
{
    auto& plugin = Make();
    // The fault makes the WMI method fail, so the panel keeps its value. The one event expected
    // below is the plug-in's own announcement, as the watch has no change to see.
    SetWmiFaultForTest(WmiFault::ExecMethod, "WmiSetBrightness");
    EXPECT_EQ(plugin.ApplyBrightness(60), WBEM_E_FAILED);
    EXPECT_EQ(Power::PowerValueWritesForTest().size(), 1u);
    EXPECT_EQ(Events(), 1);
}

TEST_F(WmiBrightnessPluginTest, EachIndicationRaisesOneEvent)
{
    Make();
    ASSERT_EQ(WmiEventSubscriptionsForTest(), 1u);
    for (int i = 0; i < 3; ++i) {
        // The namespace is written in another case than the one the classes were registered under,
        // and the indication must still arrive.
        RaiseWmiEvent("ROOT\\WMI", "WmiMonitorBrightnessEvent", WmiRow{{"Brightness", 10 * i}});
    }
    EXPECT_EQ(Events(), 3);
}

TEST_F(WmiBrightnessPluginTest, TheWatchEndsBeforeThePlugInGoes)
{
    Make();
    RaiseWmiEvent(Wmi, "WmiMonitorBrightnessEvent", WmiRow{{"Brightness", 5}});
    // Destroying the plug-in must remove its subscription. The count is taken after draining the
    // first event, so the second one would show up as a difference.
    plugin_.reset();
    EXPECT_EQ(WmiEventSubscriptionsForTest(), 0u);
    const int seen = Events();
    RaiseWmiEvent(Wmi, "WmiMonitorBrightnessEvent", WmiRow{{"Brightness", 6}});
    EXPECT_EQ(Events(), seen);
}

TEST_F(WmiBrightnessPluginTest, WithoutWmiTheDisplayServiceAnswers)
{
    SetWmiFaultForTest(WmiFault::Connect, Wmi);
    auto* service = new ServiceBrightness(&product_);
    // The factory hands out this one object, which lets the test read `service->sets` through its
    // own pointer.
    product_.Register(PluginIds::DisplayService, Lumira::Testing::MakePluginFactory([service](IProduct*) -> IPlugin* { return service; }));
    auto& plugin = Make();
    EXPECT_FALSE(plugin.IsConnected());
    EXPECT_TRUE(plugin.IsSupported());
    EXPECT_EQ(plugin.GetBrightness(), 30);
    // On this path the answer is 1 for a set that was made, not the level reached. The service
    // still reports 30 afterwards, so applying 30 counts as no change and only 80 is recorded.
    EXPECT_EQ(plugin.ApplyBrightness(80), 1);
    EXPECT_EQ(plugin.ApplyBrightness(30), 0);
    EXPECT_EQ(service->sets, std::vector<std::int32_t>{80});
    std::vector<std::int32_t> levels;
    // The answer here is a success flag of 1 and not the number of levels, which is three.
    EXPECT_EQ(plugin.GetLevels(levels), 1);
    EXPECT_EQ(levels.size(), 3u);
    EXPECT_EQ(Events(), 0);
}

TEST_F(WmiBrightnessPluginTest, WithoutWmiOrServiceReadsZeroAndSetsNothing)
{
    SetWmiFaultForTest(WmiFault::Connect, Wmi);
    auto& plugin = Make();
    EXPECT_FALSE(plugin.IsSupported());
    EXPECT_EQ(plugin.GetBrightness(), 0);
    EXPECT_TRUE(plugin.SetBrightness(70));
    EXPECT_EQ(plugin.ApplyBrightness(70), 0);
    // Starts with one entry to show that a failed read leaves the caller's vector as it was.
    std::vector<std::int32_t> levels{5};
    EXPECT_EQ(plugin.GetLevels(levels), 0);
    EXPECT_EQ(levels, std::vector<std::int32_t>{5});
}

} // namespace
} // namespace Lumira
