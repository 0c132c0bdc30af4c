#include "FakeProduct.h"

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
#include <thread>
#include <string>
#include <vector>

namespace Lumira {
namespace {

class DataListener : public IDataEvent {
public:
    void OnDataEvent(std::uint32_t, const DataEventArgs* args) override
    {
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
        aggregator_.RemoveListener(EventType::Data, 3, &listeners[1]);
        aggregator_.AddListener(EventType::Data, 3, &listeners[2]);
    };
    aggregator_.FireDataEvent(3, &args_);
    EXPECT_TRUE(listeners[1].names.empty());
    EXPECT_TRUE(listeners[2].names.empty());
    aggregator_.FireDataEvent(3, &args_);
    EXPECT_EQ(listeners[0].names.size(), 2u);
    EXPECT_TRUE(listeners[1].names.empty());
    EXPECT_EQ(listeners[2].names.size(), 1u);
}

TEST_F(EventAggregatorTest, ARemovalOnAnotherThreadWaitsForTheListenersCallAndEndsItsDeliveries)
{
    DataListener listener;
    aggregator_.AddListener(EventType::Data, 3, &listener);
    std::atomic<bool> first{true};
    std::promise<void> entered;
    std::promise<void> release;
    std::atomic<bool> removed{false};
    bool removedDuringCall = true;
    listener.onEvent = [&] {
        if (first.exchange(false)) {
            entered.set_value();
            release.get_future().wait();
            removedDuringCall = removed.load();
        }
    };
    std::thread raiser([&] { aggregator_.FireDataEvent(3, &args_); });
    entered.get_future().wait();
    std::thread remover([&] {
        aggregator_.RemoveListener(EventType::Data, 3, &listener);
        removed = true;
    });
    // Deliveries from this thread go on meanwhile, until the removal has taken the listener out.
    for (std::size_t heard = 0; heard != listener.names.size();) {
        heard = listener.names.size();
        aggregator_.FireDataEvent(3, &args_);
        std::this_thread::yield();
    }
    release.set_value();
    raiser.join();
    remover.join();
    EXPECT_FALSE(removedDuringCall);
    const std::size_t heard = listener.names.size();
    aggregator_.FireDataEvent(3, &args_);
    EXPECT_EQ(listener.names.size(), heard);
}

TEST_F(EventAggregatorTest, AHandlerMayRaiseAnotherEventOnTheSameThread)
{
    DataListener outer;
    DataListener inner;
    DataEventArgs innerArgs("inner");
    aggregator_.AddListener(EventType::Data, 3, &outer);
    aggregator_.AddListener(EventType::Data, 4, &inner);
    outer.onEvent = [&] { aggregator_.FireDataEvent(4, &innerArgs); };
    aggregator_.FireDataEvent(3, &args_);
    EXPECT_EQ(inner.names, std::vector<std::string>{"inner"});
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
    SetDebugLogLevel(DebugLogLevel);
    Platform::DebugCapture capture;
    PluginListener first;
    PluginListener second;
    aggregator_.AddListener(EventType::Plugin, PluginIds::Ddc, &first);
    aggregator_.AddListener(EventType::Plugin, PluginIds::Ddc, &second);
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
        second.RaiseData(4, &args_);
        EXPECT_EQ(listener.names.size(), 1u);
    }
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
    product.RaiseData(3, &args_);
    EXPECT_TRUE(listener.names.empty());
}

} // namespace
} // namespace Lumira
