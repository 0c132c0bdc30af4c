/*
 * Checks who hears an event, how often and when: registrations by event type and id, changes made
 * from inside a handler, deliveries and removals on several threads, and the clean-up done by
 * EventListener. The tests drive the fixture's aggregator directly, except the two at the end,
 * which go through FakeProduct and the aggregator inside it. DataListener notes the events it gets
 * and then runs an optional hook, through which a test acts in the middle of a delivery.
 */
#include "FakeProduct.h"
#include "Vistrel/core/tests/ThreadTurns.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/events/EventAggregator.h"
#include "Vistrel/core/events/EventListener.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Lumira {
namespace {

class DataListener : public IDataEvent {
public:
    void OnDataEvent(std::uint32_t, const DataEventArgs* args) override
    {
        // A null argument still adds an entry, so the size of names is the number of deliveries.
        // It is added before the hook runs, so nested events are noted in the order they begin.
        names.push_back(args ? args->name : std::string());
        if (onEvent) {
            onEvent();
        }
    }
    std::vector<std::string> names;
    std::function<void()> onEvent;
};

class PluginListener : public IPluginEvent {
public:
    void OnPluginState(std::uint32_t, std::int32_t) override {}
};

class EventAggregatorTest : public Platform::Testing::PlatformTest {
protected:
    EventAggregator aggregator_;
    DataEventArgs args_{"setting_changed"};
};

TEST_F(EventAggregatorTest, AnObjectAddedTwiceIsCalledOnce)
{
    DataListener listener;
    aggregator_.AddListener(EventType::Data, 3, &listener);
    aggregator_.AddListener(EventType::Data, 3, &listener);
    aggregator_.FireDataEvent(3, &args_);
    EXPECT_EQ(listener.names, std::vector<std::string>{"setting_changed"});
}

TEST_F(EventAggregatorTest, ListenersOfOtherIdsKindsOrInterfacesAreNotCalled)
{
    DataListener listener;
    aggregator_.AddListener(EventType::Data, 3, &listener);
    aggregator_.AddListener(EventType::System, 3, &listener); // lacks the interface: ignored
    aggregator_.AddListener(EventType::Data, 4, nullptr);
    // The only registration tried under id 4 was the null one; firing the event shows that it is
    // not called.
    aggregator_.FireDataEvent(4, &args_);
    aggregator_.FireSystemEvent(3, nullptr);
    EXPECT_TRUE(listener.names.empty());
}

TEST_F(EventAggregatorTest, ARemovalInsideAHandlerAppliesAtOnceAndAnAdditionFromTheNextEvent)
{
    std::array<DataListener, 3> listeners; // in address order, so called in this order
    aggregator_.AddListener(EventType::Data, 3, &listeners[0]);
    aggregator_.AddListener(EventType::Data, 3, &listeners[1]);
    // The handler ends the listener behind it, as a page closed by an event would.
    listeners[0].onEvent = [&] {
        // Once removed, a listener may be destroyed, so the rest of the running delivery must skip
        // it.
        aggregator_.RemoveListener(EventType::Data, 3, &listeners[1]);
        aggregator_.AddListener(EventType::Data, 3, &listeners[2]);
    };
    aggregator_.FireDataEvent(3, &args_);
    EXPECT_TRUE(listeners[1].names.empty());
    EXPECT_TRUE(listeners[2].names.empty());
    // The hook runs again here, but removing an absent listener and adding a present one change
    // nothing: the counts end at 2, 0 and 1.
    aggregator_.FireDataEvent(3, &args_);
    EXPECT_EQ(listeners[0].names.size(), 2u);
    EXPECT_TRUE(listeners[1].names.empty());
    EXPECT_EQ(listeners[2].names.size(), 1u);
}

TEST_F(EventAggregatorTest, DeliveriesOnTwoThreadsToOneListenerNeverOverlap)
{
    // The handler reads, then writes, as a window's style is changed from its old value.
    DataListener listener;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::atomic<int> value{0};
    listener.onEvent = [&] {
        // fetch_add returns the count before this call: 0 when alone, 1 when the other thread is
        // inside too.
        overlapped = overlapped || inside.fetch_add(1) != 0;
        const int seen = value.load();
        // Gives the other thread a chance between read and write. If both had read 5, both would
        // store 6 and the total would fall short of 4000.
        std::this_thread::yield();
        value.store(seen + 1);
        inside.fetch_sub(1);
    };
    aggregator_.AddListener(EventType::Data, 3, &listener);
    constexpr int Events = 2000;
    const auto raise = [&] {
        for (int i = 0; i < Events; ++i) {
            aggregator_.FireDataEvent(3, &args_);
        }
    };
    std::thread other(raise);
    raise();
    other.join();
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(value.load(), 2 * Events) << "a change was undone by the delivery beside it";
}

TEST_F(EventAggregatorTest, ARemovalFromAnotherThreadWaitsUntilTheRunningDeliveryEnds)
{
    // The first is called first and removed while the second's handler runs.
    std::array<DataListener, 2> listeners;
    for (auto& listener : listeners) {
        aggregator_.AddListener(EventType::Data, 3, &listener);
    }
    std::promise<void> entered;
    std::promise<void> removing;
    std::atomic<bool> removed{false};
    // Starts as true so that the test fails if the handler never gets to write it. The raiser
    // writes it and the test reads it after join, so it needs no atomic.
    bool removedDuringDelivery = true;
    listeners[1].onEvent = [&] {
        entered.set_value();
        removing.get_future().wait();
        Testing::GiveOtherThreadsTheirTurn();
        removedDuringDelivery = removed.load();
    };
    std::thread raiser([&] { aggregator_.FireDataEvent(3, &args_); });
    entered.get_future().wait();
    std::thread remover([&] {
        // Signalled before the call, not after: RemoveListener waits for the handler and the
        // handler waits for this signal, so the other order would hang.
        removing.set_value();
        aggregator_.RemoveListener(EventType::Data, 3, &listeners[0]);
        removed = true;
    });
    raiser.join();
    remover.join();
    EXPECT_FALSE(removedDuringDelivery);
    // The promises can be set only once; running the hook again would throw.
    listeners[1].onEvent = nullptr;
    aggregator_.FireDataEvent(3, &args_);
    EXPECT_EQ(listeners[0].names.size(), 1u);
    EXPECT_EQ(listeners[1].names.size(), 2u);
}

TEST_F(EventAggregatorTest, AHandlerMayRaiseAddAndRemoveOnItsOwnThread)
{
    std::array<DataListener, 3> listeners; // in address order, so called in this order
    DataEventArgs innerArgs("inner");
    aggregator_.AddListener(EventType::Data, 3, &listeners[0]);
    aggregator_.AddListener(EventType::Data, 3, &listeners[1]);
    aggregator_.AddListener(EventType::Data, 4, &listeners[2]);
    bool first = true;
    listeners[0].onEvent = [&] {
        // Lets the hook act in the first event alone; otherwise it would take listeners[1] out
        // again during the second, which that listener would then miss as well.
        if (!std::exchange(first, false)) {
            return;
        }
        // Delivered in full before the hook goes on, so listeners[2] has heard it by the time it
        // is removed below.
        aggregator_.FireDataEvent(4, &innerArgs);
        // Taken out and put back: a new registration, heard from the next event.
        aggregator_.RemoveListener(EventType::Data, 3, &listeners[1]);
        aggregator_.AddListener(EventType::Data, 3, &listeners[1]);
        aggregator_.RemoveListener(EventType::Data, 4, &listeners[2]);
    };
    aggregator_.FireDataEvent(3, &args_);
    EXPECT_EQ(listeners[2].names, std::vector<std::string>{"inner"});
    EXPECT_TRUE(listeners[1].names.empty());
    aggregator_.FireDataEvent(3, &args_);
    aggregator_.FireDataEvent(4, &innerArgs);
    EXPECT_EQ(listeners[1].names.size(), 1u);
    EXPECT_EQ(listeners[2].names.size(), 1u);
}

TEST_F(EventAggregatorTest, AfterClearingAKindNobodyIsCalled)
{
    DataListener listener;
    aggregator_.AddListener(EventType::Data, 3, &listener);
    aggregator_.Clear(EventType::Data);
    aggregator_.FireDataEvent(3, &args_);
    EXPECT_TRUE(listener.names.empty());
}

TEST_F(EventAggregatorTest, DdcPluginListenersAreCountedInTheDebugOutput)
{
    // Has to come before the registrations, as AddListener prints its line at once.
    SetDebugLogLevel(DebugLogLevel);
    Platform::DebugCapture capture;
    PluginListener first;
    PluginListener second;
    aggregator_.AddListener(EventType::Plugin, PluginIds::Ddc, &first);
    aggregator_.AddListener(EventType::Plugin, PluginIds::Ddc, &second);
    // Neither this registration nor the event for id 5 leaves a line; only those for pl_ddc are
    // reported.
    aggregator_.AddListener(EventType::Plugin, 5, &first);
    aggregator_.FirePluginEvent(PluginIds::Ddc, IPlugin::Ready);
    aggregator_.FirePluginEvent(5, IPlugin::Ready);
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{
                                   "[Add Event Listener] pid = pl_ddc, number of handlers = 1.",
                                   "[Add Event Listener] pid = pl_ddc, number of handlers = 2.",
                                   "[firePluginEvent] id = pl_ddc, number of handlers = 2.",
                               }));
}

TEST_F(EventAggregatorTest, AListenerLeavesWhenDestroyedThroughTheSourceItFirstUsed)
{
    Testing::FakeProduct first;
    Testing::FakeProduct second;
    DataListener listener;
    {
        EventListener registrations;
        registrations.ListenTyped(&first, 3, static_cast<IDataEvent*>(&listener));
        registrations.ListenTyped(&second, 4, static_cast<IDataEvent*>(&listener)); // goes to the first too
        first.RaiseData(4, &args_);
        // Heard by nobody: the registration for id 4 went to first, so the count stays at 1.
        second.RaiseData(4, &args_);
        EXPECT_EQ(listener.names.size(), 1u);
    }
    // The end of the block destroyed registrations, which took both ids out of first; the listener
    // itself is still alive.
    first.RaiseData(3, &args_);
    first.RaiseData(4, &args_);
    EXPECT_EQ(listener.names.size(), 1u);
}

TEST_F(EventAggregatorTest, UnlistenRemovesOneRegistration)
{
    Testing::FakeProduct product;
    DataListener listener;
    EventListener registrations;
    registrations.ListenTyped(&product, 3, static_cast<IDataEvent*>(&listener));
    registrations.UnlistenTyped(&product, 3, static_cast<IDataEvent*>(&listener));
    // registrations is still alive, so the silence comes from UnlistenTyped and not from its
    // destructor.
    product.RaiseData(3, &args_);
    EXPECT_TRUE(listener.names.empty());
}

} // namespace
} // namespace Lumira
