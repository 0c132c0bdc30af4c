#include "Vistrel/plugins/pivot/PivotPlugin.h"

#include "Vistrel/core/tests/DdcStub.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/plugins/testing/DdcWorkerGate.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"
#include "Vistrel/plugins/testing/TopologyMachines.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace Lumira {
namespace {

using namespace Platform;

constexpr std::uint32_t A = 0x10001;
constexpr std::uint32_t B = 0x10002;

// The orientation sensor: the values each read of 0xAA gives, per display.
class SensorDdc : public Testing::DdcStub {
public:
    explicit SensorDdc(IProduct* owner) : DdcStub(owner) {}
    ~SensorDdc() override
    {
        if (gone) {
            gone();
        }
    }

    std::map<std::uint32_t, std::deque<std::uint16_t>> reads;
    std::map<std::uint32_t, int> readCount;
    bool listsOrientation = true;
    // Otherwise it is not ready until BecomeReady.
    bool readyAtStart = true;
    std::function<void()> gone;

    // Returning the unchanged state keeps this plug-in from being ready, so the pivot plug-in's
    // start finds a dependency missing. BecomeReady later changes the state, and that report
    // completes the set-up.
    std::int32_t SetReady() override { return readyAtStart ? DdcStub::SetReady() : GetState(); }
    void BecomeReady() { ChangeState(Ready); }

    bool GetSupportedValues(std::uint32_t, std::int32_t code, std::vector<std::int32_t>* values) override
    {
        if (code != 0xAA || !listsOrientation) {
            return false;
        }
        if (values) {
            *values = {1, 2, 3, 4};
        }
        return true;
    }
    bool GetVCP(std::uint32_t display, std::int32_t, std::int32_t&, std::int32_t&, std::int32_t& current) override
    {
        // Failed reads are counted too, so a count of 0 shows that the sensor was left alone. An
        // empty queue fails instead of repeating its last value, so a test must script each read
        // it expects to succeed.
        ++readCount[display];
        auto& queue = reads[display];
        if (queue.empty()) {
            return false;
        }
        current = queue.front();
        queue.pop_front();
        return true;
    }
    bool GetCachedVCP(std::uint32_t, std::int32_t, std::int32_t&, std::int32_t&, std::int32_t& current) override
    {
        // A cached read gives 255, which the last test calls not applicable, and takes nothing
        // from the queue or the count.
        current = 255;
        return true;
    }
};

class PivotPluginTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        Lumira::Testing::UseTopologyMachine();
        product_.Register(PluginIds::Displays, Lumira::Testing::MakePluginFactory([](IProduct* owner) -> IPlugin* { return new Lumira::Testing::TopologyDisplays(owner); }));
        product_.Register(PluginIds::Ddc, Lumira::Testing::MakePluginFactory([this](IProduct* owner) -> IPlugin* {
            ddc_ = new SensorDdc(owner);
            ddc_->listsOrientation = listsOrientation_;
            ddc_->readyAtStart = ddcReadyAtStart_;
            return ddc_;
        }));
    }

    PivotPlugin& Start()
    {
        product_.Register(PluginIds::Pivot, Lumira::Testing::MakePluginFactory([](IProduct* owner) -> IPlugin* { return new PivotPlugin(owner); }));
        // Asking the product for the plug-in also starts it, so with its dependencies ready it is
        // already Ready when this returns.
        pivot_ = dynamic_cast<PivotPlugin*>(product_.GetPlugin(PluginIds::Pivot));
        return *pivot_;
    }

    std::string Setting(std::uint32_t display, const std::string& name)
    {
        const std::string uid = display == A ? "NVK0A0A (0)" : "NVK0B0B (0)";
        const auto found = product_.strings.find({uid, name});
        return found == product_.strings.end() ? "<none>" : found->second;
    }

    // As the product shuts down: every plug-in stops, in id order, before any goes.
    void ShutDown()
    {
        for (PluginID id : {PluginIds::Ddc, PluginIds::Displays, PluginIds::Pivot}) {
            if (auto* plugin = dynamic_cast<PlugInBase*>(product_.FindPlugin(id))) {
                plugin->Stop();
            }
        }
        product_.DeletePlugins();
        ddc_ = nullptr;
        pivot_ = nullptr;
    }

    // This is the topology code, not degrees: 1 is unturned and 2 is 90 degrees.
    static int Rotation(int output) { return CurrentMachine()->FindOutput("\\\\.\\DISPLAY" + std::to_string(output))->rotation; }

    Lumira::Testing::PluginTestProduct product_;
    SensorDdc* ddc_ = nullptr;
    PivotPlugin* pivot_ = nullptr;
    bool listsOrientation_ = true;
    bool ddcReadyAtStart_ = true;
};

TEST_F(PivotPluginTest, StartingReadiesTurnsOnTheCurrentDisplayAndStartsOneTimer)
{
    product_.strings[{"NVK0B0B (0)", "PivotEnabled"}] = "0";
    PivotPlugin& pivot = Start();
    EXPECT_EQ(pivot.GetState(), IPlugin::Ready);
    EXPECT_EQ(Setting(A, "PivotEnabled"), "1");
    EXPECT_EQ(Setting(B, "PivotEnabled"), "0") << "a stored value stays";
    ASSERT_EQ(product_.timers.size(), 1u);
    EXPECT_EQ(product_.timers[0].id, 1u);
    EXPECT_EQ(product_.timers[0].intervalMs, 5000u);
    EXPECT_TRUE(product_.timers[0].repeat);
}

TEST_F(PivotPluginTest, AMonitorWithoutTheOrientationCodeStartsNoTimer)
{
    listsOrientation_ = false;
    Start();
    EXPECT_TRUE(product_.timers.empty());
}

TEST_F(PivotPluginTest, ASensorAt90WithTwoAgreeingReadsRotatesWithoutAChangeEvent)
{
    PivotPlugin& pivot = Start();
    // One poll takes both values: the first asks for a turn and the second has to confirm it.
    ddc_->reads[A] = {2, 2};
    product_.timers.at(0).job->Execute(nullptr); // the tick posts a poll
    EXPECT_EQ(Rotation(1), 2);
    EXPECT_EQ(SetDisplayConfigCallsForTest().size(), 1u);
    EXPECT_TRUE(product_.systemEvents.empty()) << "the first reading only fills the table";
    EXPECT_EQ(pivot.GetRotation(A), 90);
}

TEST_F(PivotPluginTest, APluginStoppedAndStartedAgainPollsOnceItsDdcIsReady)
{
    ddcReadyAtStart_ = false;
    PivotPlugin& pivot = Start();
    EXPECT_TRUE(product_.timers.empty());
    // Stopping cuts the link between timer and plug-in, and a cut is final. The next start
    // therefore needs a new link, or the timer made after BecomeReady would run its job without
    // reaching the plug-in.
    pivot.Stop();
    pivot.SetReady();
    ddc_->BecomeReady();
    ASSERT_EQ(product_.timers.size(), 1u);
    EXPECT_EQ(pivot.GetState(), IPlugin::Ready);
    ddc_->reads[A] = {2, 2};
    product_.timers[0].job->Execute(nullptr);
    EXPECT_EQ(Rotation(1), 2) << "the stop's cut reached the later polling";
}

TEST_F(PivotPluginTest, APollStillQueuedAtTheShutDownTouchesNoneOfThePlugInsThatWent)
{
    product_.postToThreads = true;
    PivotPlugin& pivot = Start();
    // The plug-in's worker is busy until the DDC plug-in has gone.
    std::promise<void> open = Testing::HoldWorkerWith([&](const std::shared_ptr<Testing::GateJob>& gate) {
        ASSERT_TRUE(pivot.RunOnPivotThread(Delegate(gate), nullptr));
    });
    ddc_->reads[A] = {2, 2};
    ddc_->gone = [&open] { open.set_value(); };
    product_.timers.at(0).job->Execute(nullptr); // the tick queues a poll
    ShutDown();
    EXPECT_EQ(Rotation(1), 1);
    EXPECT_TRUE(SetDisplayConfigCallsForTest().empty());
}

TEST_F(PivotPluginTest, AChangeBetweenPollsRaisesTheEventOnceThenRotates)
{
    PivotPlugin& pivot = Start();
    // The first poll reads 1, which the desktop already shows, and fills the table. The second
    // reads 2, which differs from that 1 and raises event 24; the last 2 confirms it, and the
    // desktop turns to code 2.
    ddc_->reads[A] = {1, 2, 2};
    pivot.PollOnce();
    EXPECT_TRUE(product_.systemEvents.empty());
    pivot.PollOnce();
    EXPECT_EQ(product_.systemEvents, std::vector<std::uint32_t>{24});
    EXPECT_EQ(Rotation(1), 2);
}

TEST_F(PivotPluginTest, ReadsThatDisagreeOrSayNothingRotateNothing)
{
    PivotPlugin& pivot = Start();
    // The first poll gets 2 and then 3, which disagree. The second gets 255, which is not one of
    // the orientations 1 to 4. The desktop stays at code 1 and no configuration call is made.
    ddc_->reads[A] = {2, 3, 255};
    pivot.PollOnce();
    pivot.PollOnce();
    EXPECT_EQ(Rotation(1), 1);
    EXPECT_TRUE(SetDisplayConfigCallsForTest().empty());
}

TEST_F(PivotPluginTest, ADisplayWithAutomaticRotationOffIsNotRead)
{
    PivotPlugin& pivot = Start();
    pivot.SetAutoPivotEnabled(A, false);
    pivot.SetRotationLock(A, true);
    // These two agreeing values would turn the desktop if they were read, so the switch has to be
    // checked before the sensor.
    ddc_->reads[A] = {2, 2};
    pivot.PollOnce();
    EXPECT_EQ(ddc_->readCount[A], 0);
    EXPECT_EQ(pivot.IsRotationLocked(A), 1);
    EXPECT_EQ(pivot.IsAutoPivotEnabled(A), 0);
    EXPECT_EQ(Setting(A, "LockEnabled"), "1");
}

TEST_F(PivotPluginTest, DegreesBecomeTopologyCodes)
{
    PivotPlugin& pivot = Start();
    // 45 matches none of the four angles and ends as code 1. It comes last so that this 1 is a
    // change from the 4 that 270 left.
    for (const auto& [degrees, code] : {std::pair{90, 2}, std::pair{180, 3}, std::pair{270, 4}, std::pair{45, 1}}) {
        EXPECT_TRUE(pivot.SetRotation(B, degrees));
        EXPECT_EQ(Rotation(2), code) << degrees;
    }
}

TEST_F(PivotPluginTest, APortraitModeReportedUnturnedReadsAs90)
{
    PivotPlugin& pivot = Start();
    ASSERT_TRUE(UpdateCurrentMachine([](SimulatedMachine& machine) {
        // The new mode is 1440 wide (3360 - 1920) and 2560 high, while the rotation code still
        // says unturned. The portrait shape decides, so the result is 90 and not 0.
        machine.FindOutput("\\\\.\\DISPLAY2")->desktop = RECT{1920, 0, 3360, 2560};
    }));
    EXPECT_EQ(pivot.GetRotation(B), 90);
    EXPECT_FALSE(pivot.HasOrientationSensor(B)) << "255: not applicable";
}

} // namespace
} // namespace Lumira
