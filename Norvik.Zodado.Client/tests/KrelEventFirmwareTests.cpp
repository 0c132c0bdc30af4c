/*
 * Raises battery and privacy panel events through a fixture service and checks that a registered
 * handler gets them, and that no listening is left once the event object unregisters or dies.
 * Handlers put their values into a Collected and the test thread reads them from there, so the two
 * sides may run on different threads. Before raising an event, a test waits until the service
 * counts the listening.
 */
#include "Norvik.Zodado.Client/krel/BatteryEvent.h"
#include "Norvik.Zodado.Client/krel/PrivacyPanel.h"
#include "Norvik.Zodado.Client/krel/PrivacyPanelEvent.h"
#include "Norvik.Zodado.Client/tests/KrelTestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Events {
namespace {

// Collects what a subscriber received; waits without a clock for a count.
template <class T>
class Collected {
public:
    void Add(T value)
    {
        std::lock_guard lock(mutex_);
        values_.push_back(std::move(value));
        changed_.notify_all();
    }

    // The wait has no timeout: a count that is never reached blocks the test, so ask only for
    // values it has caused. The result is a copy and may hold more than count.
    std::vector<T> WaitFor(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return values_.size() >= count; });
        return values_;
    }

    std::vector<T> Values()
    {
        std::lock_guard lock(mutex_);
        return values_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<T> values_;
};

class KrelEventFirmwareTests : public Testing::KrelFirmwareTest {};

TEST_F(KrelEventFirmwareTests, EventsReachTheHandlerUntilTheListeningStops)
{
    Collected<std::int32_t> received;
    auto handler = std::make_shared<BatteryEvent::Handler>([&](auto&, auto& args) { received.Add(args.Data); });
    {
        BatteryEvent battery;
        ASSERT_TRUE(battery.Register(handler));
        service.Events().WaitForListenings(1);
        service.Events().Raise(24, 3);
        // Id 20 lies outside the filter for 24, so the 9 must not show up between 3 and 5.
        service.Events().Raise(20, 9);
        service.Events().Raise(24, 5);
        EXPECT_EQ(received.WaitFor(2), (std::vector<std::int32_t>{3, 5}));

        ASSERT_TRUE(battery.UnRegister(handler));
        // Raised before the stop took effect, the 7 could still find a listener.
        service.Events().WaitForListenings(0);
        service.Events().Raise(24, 7);
    }
    EXPECT_EQ(received.Values(), (std::vector<std::int32_t>{3, 5}));
    EXPECT_TRUE(Received("WMIService", 4, R"({"filterEvent":24})"));
    EXPECT_TRUE(Received("WMIService", 8, R"({"filterEvent":24})"));
}

TEST_F(KrelEventFirmwareTests, PrivacyPanelChangeReachesItsSubscriber)
{
    Collected<std::string> received;
    auto handler = std::make_shared<PrivacyPanelEvent::Handler>([&](auto&, auto& args) { received.Add(args.Data); });
    PrivacyPanelEvent panelEvent;
    ASSERT_TRUE(panelEvent.Register(handler));
    service.Events().WaitForListenings(1);

    // No Raise here: the set command itself brings about the event, and the subscriber gets the
    // resulting state, not the request.
    ASSERT_TRUE(Commands::PrivacyPanel().SetState(
        "<SetPrivacyPanelStateInput><Input><Data><State>ON</State><Adjustment>DECREASE</Adjustment></Data></Input>"
        "</SetPrivacyPanelStateInput>"));
    const auto documents = received.WaitFor(1);
    EXPECT_NE(documents.front().find("<Data><State>On</State><Visibility>99</Visibility><Control>None</Control>"),
              std::string::npos)
        << documents.front();
}

TEST_F(KrelEventFirmwareTests, DestroyingARegisteredEventLeavesNoListeningBehind)
{
    auto handler = std::make_shared<BatteryEvent::Handler>([](auto&, auto&) {});
    {
        BatteryEvent battery;
        ASSERT_TRUE(battery.Register(handler));
        service.Events().WaitForListenings(1);
    }
    // Read without waiting: the destructor must have ended the listening by the time it returns.
    EXPECT_EQ(service.Events().Listenings(), 0u);

    // Also when the start may reach the service only after the stop.
    for (int round = 0; round < 20; ++round) {
        {
            PrivacyPanelEvent panelEvent;
            // Without a wait for the listening the destructor can overtake the start; twenty
            // rounds give that order a chance to occur.
            ASSERT_TRUE(panelEvent.Register(std::make_shared<PrivacyPanelEvent::Handler>([](auto&, auto&) {})));
        }
        EXPECT_EQ(service.Events().Listenings(), 0u) << round;
    }
}

} // namespace
} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Events
