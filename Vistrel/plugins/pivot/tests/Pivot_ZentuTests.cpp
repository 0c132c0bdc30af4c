/*
 * Checks the service-driven pivot plug-in on a simulated machine whose product display, B, is not
 * the current display, A, so a mix-up of the two shows in the settings or the rotation codes. The
 * fixture registers the displays, DDC and service plug-ins, and Start makes the pivot plug-in on
 * top of them. Notices come from the service double or straight from the product's data events.
 * Plug-ins listed in late_ stay in Starting until a test reports for them, which lets the tests
 * step through the dependency handling.
 */
#include "Vistrel/plugins/pivot/Pivot_Zentu.h"

#include "Vistrel/core/features/ZentuAutoPivotEventArgs.h"
#include "Vistrel/core/tests/DdcStub.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"
#include "Vistrel/plugins/testing/TopologyMachines.h"
#include "Vistrel/plugins/testing/ZentuServiceDouble.h"

#include "Platform/display/DisplayConfig.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <thread>

namespace Lumira {
namespace {

using namespace Platform;
using Lumira::Testing::MakePluginFactory;

constexpr std::uint32_t A = 0x10001; // DISPLAY1, the current display
constexpr std::uint32_t B = 0x10002; // DISPLAY2, the product's own panel
const std::string PanelUid = "NVK0B0B (0)";

// The topology machine whose second display names itself the all-in-one
// panel, so that the product display is not the current one.
class PanelDisplays : public Lumira::Testing::TopologyDisplays {
public:
    using TopologyDisplays::TopologyDisplays;
    bool GetDisplays(bool includeInactive, std::vector<DisplayInfo>& records) override
    {
        // The name is changed in the records handed out, on each call, and the simulated machine
        // keeps its own. Matching by id makes the order of the records irrelevant.
        const bool found = TopologyDisplays::GetDisplays(includeInactive, records);
        for (auto& record : records) {
            if (record.displayId == B) {
                record.monitorName = "All-in-One Panel";
            }
        }
        return found;
    }
};

// A plug-in that stays starting until the test reports for it.
template <class Base>
class Late : public Base {
public:
    using Base::Base;
    std::int32_t SetReady() override
    {
        // T's own SetReady is skipped, so the state stays Starting and a dependency check on this
        // plug-in fails until Report is called. The this-> is needed because Base is a template
        // parameter, whose members are not found by their plain names.
        const std::int32_t previous = this->GetState();
        this->ChangeState(IPlugin::Starting);
        return previous;
    }
    void Report(std::int32_t state) { this->ChangeState(state); }
};

// Runs the automatic-rotation set-up again, as a further dependency report would.
class SetUpAgain : public Pivot_Zentu {
public:
    using Pivot_Zentu::Pivot_Zentu;
    using Pivot_Zentu::StartPolling;
};

class PivotZentuTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        Lumira::Testing::UseTopologyMachine();
        Use<PanelDisplays>(PluginIds::Displays, displays_);
        Use<Testing::DdcStub>(PluginIds::Ddc, ddc_);
        Use<Lumira::Testing::ZentuServiceDouble>(PluginIds::DisplayService, service_);
    }

    // Registers the plug-in of `id` as T, or as a late T when asked.
    template <class T>
    void Use(PluginID id, T*& made)
    {
        // late_ is consulted when the product makes the plug-in, not when it is registered. The
        // pointer is captured by reference and written on each making, so it has to outlive the
        // factory, as the fixture's members do.
        product_.Register(id, MakePluginFactory([this, id, &made](IProduct* owner) -> IPlugin* {
            if (late_.contains(id)) {
                auto* late = new Late<T>(owner);
                // The callback hides the type Late<T>, so a test can report for a plug-in knowing
                // just its id.
                reporters_[id] = [late](std::int32_t state) { late->Report(state); };
                return made = late;
            }
            return made = new T(owner);
        }));
    }

    template <class T = Pivot_Zentu>
    T& Start()
    {
        product_.Register(PluginIds::Pivot, MakePluginFactory([](IProduct* owner) -> IPlugin* { return new T(owner); }));
        auto* pivot = dynamic_cast<T*>(product_.GetPlugin(PluginIds::Pivot));
        EXPECT_NE(pivot, nullptr);
        return *pivot;
    }

    std::optional<std::string> Setting(const std::string& uid)
    {
        // A missing setting stays distinct from a stored "0", so a test can compare the result
        // directly with the optional it started from.
        const auto found = product_.strings.find({uid, "PivotEnabled"});
        return found == product_.strings.end() ? std::nullopt : std::optional(found->second);
    }

    static std::uint32_t Rotation(int output)
    {
        return CurrentMachine()->FindOutput("\\\\.\\DISPLAY" + std::to_string(output))->rotation;
    }

    Lumira::Testing::PluginTestProduct product_;
    PanelDisplays* displays_ = nullptr;
    Testing::DdcStub* ddc_ = nullptr;
    Lumira::Testing::ZentuServiceDouble* service_ = nullptr;
    std::set<PluginID> late_;
    std::map<PluginID, std::function<void(std::int32_t)>> reporters_;
};

TEST_F(PivotZentuTest, ANoticeTurnsTheProductDisplayOnceWhenItsAutomaticRotationIsOn)
{
    // The switch has to be stored by the test, because this variant writes no default and a notice
    // is ignored without one.
    product_.strings[{PanelUid, "PivotEnabled"}] = "1";
    Pivot_Zentu& pivot = Start();
    ASSERT_EQ(pivot.GetState(), IPlugin::Ready);
    ASSERT_EQ(Rotation(2), 1u);

    // B reads as 0 degrees, which differs from 90, so code 2 is applied. The second notice finds B
    // at 90 already and stops at that comparison, which keeps the call count at 1.
    service_->RaiseAutoPivot(90);
    EXPECT_EQ(Rotation(2), 2u);
    EXPECT_EQ(Rotation(1), 1u) << "the current display is not the product display";
    EXPECT_EQ(pivot.GetRotation(B), 90);
    ASSERT_EQ(SetDisplayConfigCallsForTest().size(), 1u);

    service_->RaiseAutoPivot(90);
    EXPECT_EQ(SetDisplayConfigCallsForTest().size(), 1u) << "already at 90 degrees";
}

TEST_F(PivotZentuTest, NoticesChangeNothingWithoutTheSwitchOnOrFromAnotherSource)
{
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        PluginID source;
    };
    // Each case leaves one reason to ignore the notice. The first two come from the right source
    // without the switch on; the third has the switch on but the wrong source.
    for (const Case& c : {Case{"missing", std::nullopt, PluginIds::DisplayService},
                          Case{"off", "0", PluginIds::DisplayService},
                          Case{"from the displays plug-in", "1", PluginIds::Displays}}) {
        SCOPED_TRACE(c.name);
        // Erased first, so that the value of the previous case cannot decide this one.
        product_.strings.erase({PanelUid, "PivotEnabled"});
        if (c.stored) {
            product_.strings[{PanelUid, "PivotEnabled"}] = *c.stored;
        }
        Start();
        const ZentuAutoPivotEventArgs notice(90);
        product_.RaiseData(c.source, &notice);
        EXPECT_EQ(Rotation(2), 1u);
        EXPECT_TRUE(SetDisplayConfigCallsForTest().empty());
        EXPECT_EQ(Setting(PanelUid), c.stored) << "the variant writes no default";
        EXPECT_EQ(Setting("NVK0A0A (0)"), std::nullopt);
    }
}

TEST_F(PivotZentuTest, DisplayZeroOfTheSwitchIsTheProductDisplay)
{
    Pivot_Zentu& pivot = Start();
    // 0 is resolved to B through the panel's name, so the value lands under the panel's uid and A
    // keeps none. Further down, A's own id passes through unchanged.
    pivot.SetAutoPivotEnabled(0, true);
    EXPECT_EQ(Setting(PanelUid), "1");
    EXPECT_EQ(Setting("NVK0A0A (0)"), std::nullopt);
    EXPECT_EQ(pivot.IsAutoPivotEnabled(0), 1);
    pivot.SetAutoPivotEnabled(A, false);
    EXPECT_EQ(Setting("NVK0A0A (0)"), "0") << "other ids are used as given";
}

TEST_F(PivotZentuTest, DegreesBecomeTopologyCodesAndReadBack)
{
    Pivot_Zentu& pivot = Start();
    struct Case {
        int degrees;
        std::uint32_t code;
        int readBack;
    };
    // The order makes each expected code differ from the one before it (2, 3, 4, 1, 2, 1), so a
    // call that did nothing would show. 45 is sent as code 0, which the topology applies as 1 and
    // which reads back as 0 degrees.
    for (const Case& c : {Case{90, 2, 90}, Case{180, 3, 180}, Case{270, 4, 270}, Case{0, 1, 0}, Case{90, 2, 90},
                          Case{45, 1, 0}}) {
        EXPECT_TRUE(pivot.SetRotation(A, c.degrees));
        EXPECT_EQ(Rotation(1), c.code) << c.degrees;
        EXPECT_EQ(pivot.GetRotation(A), c.readBack) << c.degrees;
    }
}

TEST_F(PivotZentuTest, TheServiceAnglesAreOfferedForEveryDisplay)
{
    struct Case {
        const char* name;
        bool answers;
        std::uint32_t bits;
        std::vector<int> angles;
        bool supported;
    };
    // Bit n of the mask stands for n times 90 degrees: 0b1010 has bits 1 and 3 set, which gives 90
    // and 270. An answer without angles counts as unsupported, just like no answer.
    for (const Case& c : {Case{"90 and 270", true, 0b1010, {90, 270}, true},
                          Case{"all four", true, 0b1111, {0, 90, 180, 270}, true},
                          Case{"none", true, 0, {}, false},
                          Case{"no answer", false, 0b1111, {}, false}}) {
        SCOPED_TRACE(c.name);
        // The plug-ins are made anew for each case, the service before the pivot plug-in. Start
        // asks for the angles at once, so the double has to hold this case's answer by then.
        product_.DeletePlugins();
        service_ = dynamic_cast<Lumira::Testing::ZentuServiceDouble*>(product_.GetPlugin(PluginIds::DisplayService));
        ASSERT_NE(service_, nullptr);
        service_->answer = c.answers;
        service_->orientationBits = c.bits;
        Pivot_Zentu& pivot = Start();
        // The 7 has to be replaced even when there are no angles. With an empty vector here, a
        // call that left its argument untouched would pass the last two cases.
        std::vector<int> orientations{7};
        EXPECT_EQ(pivot.GetSupportedOrientations(B, orientations), c.supported);
        EXPECT_EQ(orientations, c.angles);
        EXPECT_TRUE(product_.timers.empty()) << "nothing is polled";
    }
}

TEST_F(PivotZentuTest, OnlyTheDdcAndServiceReportsMakeItReady)
{
    late_ = {PluginIds::Ddc, PluginIds::DisplayService};
    Use<Testing::DdcStub>(PluginIds::Ddc, ddc_);
    Use<Lumira::Testing::ZentuServiceDouble>(PluginIds::DisplayService, service_);
    Pivot_Zentu& pivot = Start();
    EXPECT_EQ(pivot.GetState(), IPlugin::Starting);
    // This report counts, but the service is still Starting, so the dependency check fails and the
    // service is not asked for angles.
    reporters_.at(PluginIds::Ddc)(IPlugin::Ready);
    EXPECT_EQ(pivot.GetState(), IPlugin::Starting);
    EXPECT_TRUE(service_->Requests().empty()) << "no set-up before all three are ready";

    // Set before the report, because the report itself runs the set-up that fetches the angles.
    // Bit 0 alone gives the single angle 0.
    service_->orientationBits = 0b0001;
    reporters_.at(PluginIds::DisplayService)(IPlugin::Ready);
    EXPECT_EQ(pivot.GetState(), IPlugin::Ready);
    const auto events = product_.PluginEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), std::pair<std::uint32_t, std::int32_t>{8, IPlugin::Ready}), 2)
        << "ready, then the state once more";
    std::vector<int> orientations;
    EXPECT_TRUE(pivot.GetSupportedOrientations(0, orientations));
    EXPECT_EQ(orientations, std::vector<int>{0});
}

TEST_F(PivotZentuTest, TheDisplaysPlugInsReportIsNotCounted)
{
    // The DDC and service plug-ins are ready from the start, so no later report of theirs can
    // complete the set-up. The displays plug-in's report is turned away by CountsPluginState, and
    // the state stays Starting although all three are now ready.
    late_ = {PluginIds::Displays};
    Use<PanelDisplays>(PluginIds::Displays, displays_);
    Pivot_Zentu& pivot = Start();
    EXPECT_EQ(pivot.GetState(), IPlugin::Starting);
    reporters_.at(PluginIds::Displays)(IPlugin::Ready);
    EXPECT_EQ(pivot.GetState(), IPlugin::Starting);
    EXPECT_TRUE(service_->Requests().empty());
}

TEST_F(PivotZentuTest, ReadersSeeTheAnglesAndTheFlagOfOneSetUp)
{
    product_.GetPlugin(PluginIds::DisplayService); // made first, to be told its answer
    // The mask stays fixed while the answer alternates, so two results are consistent: 90 and 270
    // with true, or no angles with false.
    service_->orientationBits = 0b1010;
    auto& pivot = Start<SetUpAgain>();
    std::atomic<bool> done{false};
    std::thread setUp([&] {
        for (int i = 0; i < 500; ++i) {
            // Even rounds are answered and odd ones are not. The double's answer is written and
            // read on this thread, so what the two threads contend for is the plug-in's own angles
            // and flag.
            service_->answer = i % 2 == 0;
            pivot.StartPolling();
        }
        done = true;
    });
    int inconsistent = 0;
    while (!done) {
        std::vector<int> orientations;
        const bool supported = pivot.GetSupportedOrientations(0, orientations);
        if (orientations != (supported ? std::vector<int>{90, 270} : std::vector<int>{})) {
            // Mismatches are counted and checked after the join. A fatal assertion inside the loop
            // would return while the thread is still joinable, and destroying such a std::thread
            // ends the program.
            ++inconsistent;
        }
    }
    setUp.join();
    EXPECT_EQ(inconsistent, 0);
}

} // namespace
} // namespace Lumira
