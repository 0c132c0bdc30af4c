/*
 * Moves plug-ins through their states on a fake product and checks how dependency readiness
 * reaches the plug-ins, tracks and triggers that wait for it. Plug-ins 1 and 2 serve as
 * dependencies: a test changes their state, the product passes the change on as a plug-in event,
 * and the waiting object looks at its set again. The product also records these events, so a test
 * can count announcements as well as read states.
 */
#include "FakeProduct.h"

#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/plugins/PluginBuilder.h"
#include "Vistrel/core/plugins/PluginTrack.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace Lumira {
namespace {

using Events = std::vector<std::pair<std::uint32_t, std::int32_t>>;

// A dependency whose state the test moves.
template <PluginID Id>
class ManualPlugin : public PlugInBase {
public:
    explicit ManualPlugin(IProduct* owner) : PlugInBase(owner, Id) {}
    std::int32_t SetReady() override
    {
        // The caller gets the state left behind, so it is read before the change. The plug-in then
        // stays at Starting until a test calls Become.
        std::int32_t previous = GetState();
        ChangeState(Starting);
        return previous;
    }
    void Become(std::int32_t state) { ChangeState(state); }
};

// A plug-in that becomes ready once all its dependencies are.
class WaitingPlugin : public PlugInBase {
public:
    // Differs from the dependency ids 1 and 2, so ReadyAnnouncements does not count their events.
    static constexpr PluginID Id = 20;

    WaitingPlugin(IProduct* owner, std::vector<PluginID> dependencies)
        : PlugInBase(owner, Id), dependencies_(std::move(dependencies))
    {
    }

    std::int32_t SetReady() override
    {
        std::int32_t previous = GetState();
        ChangeState(Starting);
        SetDependencies(dependencies_);
        // Needed here as well as in OnPluginState: with an empty set, or one already ready, no
        // event need follow that would finish the start.
        BecomeReadyWhenDependenciesAre();
        return previous;
    }

    void OnPluginState(std::uint32_t pluginId, std::int32_t state) override
    {
        SetDependencyState(pluginId, state);
        BecomeReadyWhenDependenciesAre();
    }

    int readyWork = 0;

private:
    void BecomeReadyWhenDependenciesAre()
    {
        // Nothing here leaves Ready when a dependency stops, so the state test keeps a later
        // report from repeating the work and the announcement.
        if (GetState() == Ready || !CheckDependenciesReady()) {
            return;
        }
        ++readyWork;
        ChangeState(Ready);
    }

    std::vector<PluginID> dependencies_;
};

class PlugInBaseTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        product_.Register(1, std::make_unique<PluginBuilder<ManualPlugin<1>>>());
        product_.Register(2, std::make_unique<PluginBuilder<ManualPlugin<2>>>());
    }

    template <PluginID Id>
    ManualPlugin<Id>& Dependency()
    {
        // The plug-in must have been made already, by GetPlugin or by a SetDependencies that names
        // it, since a null result would be dereferenced.
        return *dynamic_cast<ManualPlugin<Id>*>(product_.FindPlugin(Id));
    }

    int ReadyAnnouncements()
    {
        auto events = product_.PluginEvents();
        return static_cast<int>(std::count(events.begin(), events.end(), std::make_pair(WaitingPlugin::Id, IPlugin::Ready)));
    }

    Testing::FakeProduct product_;
    std::unique_ptr<WaitingPlugin> waiting_; // leaves before the product
};

TEST_F(PlugInBaseTest, BecomesReadyOnceAfterTheSecondDependency)
{
    waiting_ = std::make_unique<WaitingPlugin>(&product_, std::vector<PluginID>{1, 2});
    waiting_->SetReady();
    EXPECT_EQ(waiting_->GetState(), IPlugin::Starting);

    Dependency<1>().Become(IPlugin::Ready);
    EXPECT_EQ(waiting_->GetState(), IPlugin::Starting);
    EXPECT_EQ(ReadyAnnouncements(), 0);

    Dependency<2>().Become(IPlugin::Ready);
    EXPECT_EQ(waiting_->GetState(), IPlugin::Ready);
    EXPECT_EQ(ReadyAnnouncements(), 1);

    // A dependency that stops and comes back does not make it announce again.
    Dependency<1>().Become(IPlugin::Stopping);
    Dependency<1>().Become(IPlugin::Ready);
    EXPECT_EQ(ReadyAnnouncements(), 1);
    EXPECT_EQ(waiting_->readyWork, 1);
}

// No builder is registered for 99, so no event for it will come; {1, 99} counts as ready once 1
// is.
TEST_F(PlugInBaseTest, ADependencyWithoutFactoryDoesNotHoldItBack)
{
    waiting_ = std::make_unique<WaitingPlugin>(&product_, std::vector<PluginID>{1, 99});
    waiting_->SetReady();
    Dependency<1>().Become(IPlugin::Ready);
    EXPECT_EQ(waiting_->GetState(), IPlugin::Ready);
    EXPECT_EQ(ReadyAnnouncements(), 1);
}

TEST_F(PlugInBaseTest, ReportsOfOtherPluginsAreIgnored)
{
    PluginTrack track(&product_);
    track.SetDependencies({1});
    // False means the report changed nothing: 77 is not in the set, and the repeated Ready for 1
    // below is already known.
    EXPECT_FALSE(track.SetDependencyState(77, IPlugin::Ready));
    EXPECT_FALSE(track.CheckDependenciesReady());
    EXPECT_TRUE(track.SetDependencyState(1, IPlugin::Ready));
    EXPECT_FALSE(track.SetDependencyState(1, IPlugin::Ready));
}

TEST_F(PlugInBaseTest, AllReadyIsReportedExactlyOnce)
{
    PluginTrack track(&product_);
    track.SetDependencies({1});
    Dependency<1>().Become(IPlugin::Ready); // reaches the track as a plug-in event
    EXPECT_TRUE(track.CheckDependenciesReady());
    // The answer is given once and not for as long as the set stays ready, so a caller must act on
    // the first true. An empty set is ready from the outset.
    EXPECT_FALSE(track.CheckDependenciesReady());

    PluginTrack empty(&product_);
    empty.SetDependencies({});
    EXPECT_TRUE(empty.CheckDependenciesReady());
}

class StoppingPlugin : public PlugInBase {
public:
    StoppingPlugin(Testing::FakeProduct* owner) : PlugInBase(owner, 7), product_(owner) {}
    // The copy taken inside the hook shows what had been announced by then: Stopping, but not yet
    // Stopped.
    void OnStop() override { eventsAtStop = product_->PluginEvents(); }
    Events eventsAtStop;

private:
    Testing::FakeProduct* product_;
};

TEST_F(PlugInBaseTest, StopAnnouncesStoppingThenStoppedAroundOnStop)
{
    StoppingPlugin plugin(&product_);
    plugin.Stop();
    EXPECT_EQ(product_.PluginEvents(), (Events{{7, IPlugin::Stopping}, {7, IPlugin::Stopped}}));
    EXPECT_EQ(plugin.eventsAtStop, (Events{{7, IPlugin::Stopping}}));
    EXPECT_EQ(plugin.GetState(), IPlugin::Stopped);
}

TEST_F(PlugInBaseTest, BaseSetReadyGoesStraightToReadyWithoutAnnouncing)
{
    PlugInBase plugin(&product_, 7);
    EXPECT_EQ(plugin.GetState(), IPlugin::Created);
    EXPECT_EQ(plugin.SetReady(), IPlugin::Created);
    EXPECT_EQ(plugin.GetState(), IPlugin::Ready);
    EXPECT_TRUE(product_.PluginEvents().empty());
    std::string name;
    EXPECT_FALSE(plugin.GetName(name));
}

TEST_F(PlugInBaseTest, ReleaseToZeroKeepsThePlugin)
{
    auto* plugin = product_.GetPlugin(1);
    // A first count of 1 shows that GetPlugin took no reference itself. The product still finds
    // the plug-in after the count falls back to 0.
    EXPECT_EQ(plugin->AddRef(), 1u);
    EXPECT_EQ(plugin->Release(), 0u);
    EXPECT_EQ(product_.FindPlugin(1)->GetId(), 1u);
}

} // namespace
} // namespace Lumira

#include "Vistrel/core/plugins/PluginReadyTrigger.h"

namespace Lumira {
namespace {

TEST_F(PlugInBaseTest, AReadyTriggerCallsBackOnceWhenItsLastDependencyIsReady)
{
    std::vector<std::int32_t> calls;
    PluginReadyTrigger trigger(&product_, [&](std::int32_t argument) { calls.push_back(argument); }, 5);
    trigger.SetDependencies({1, 2});
    // False leaves the trigger waiting; the callback then comes from the event of the last
    // dependency, with the argument 5 given at construction.
    EXPECT_FALSE(trigger.FireWhenReady());
    Dependency<1>().Become(IPlugin::Ready);
    EXPECT_TRUE(calls.empty());
    Dependency<2>().Become(IPlugin::Ready);
    EXPECT_EQ(calls, std::vector<std::int32_t>{5});

    // Readiness is seen once, whatever is reported or asked later.
    Dependency<2>().Become(IPlugin::Stopping);
    Dependency<2>().Become(IPlugin::Ready);
    trigger.SetDependencies({1, 2});
    EXPECT_FALSE(trigger.FireWhenReady());
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(PlugInBaseTest, AReadyTriggerFiresAtOnceForReadyDependenciesAndNeverAfterItStops)
{
    int calls = 0;
    PluginReadyTrigger ready(&product_, [&](std::int32_t) { ++calls; }, 0);
    product_.GetPlugin(1);
    // Ready before the trigger names it, so no event will follow and FireWhenReady itself has to
    // call back.
    Dependency<1>().Become(IPlugin::Ready);
    ready.SetDependencies({1});
    EXPECT_TRUE(ready.FireWhenReady());
    EXPECT_EQ(calls, 1);

    PluginReadyTrigger stopped(&product_, [&](std::int32_t) { ++calls; }, 0);
    stopped.SetDependencies({2});
    stopped.Stop();
    Dependency<2>().Become(IPlugin::Ready);
    EXPECT_FALSE(stopped.FireWhenReady());
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace Lumira
