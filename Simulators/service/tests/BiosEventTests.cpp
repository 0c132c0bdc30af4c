/*
 * Exercises BIOS event listening, where command 4 stays pending and delivers events as progress
 * texts until command 8 or a shutdown ends it. Each listening therefore runs on its own thread,
 * and the test thread waits for it to be registered, raises events, stops it and then collects its
 * final reply. Listenings belong to a client name and an event id, with id 0 standing for every
 * event.
 */
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/service/WmiServiceModule.h"
#include "ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

namespace Simulators::Service {
namespace {

using namespace Simulators::Service::Testing;

class BiosEventTest : public Platform::Testing::PlatformTest {
protected:
    // Starts a listening on a thread of its own; its texts are collected.
    std::future<CommandReply> Listen(std::int32_t id, std::string client = "Family_test")
    {
        // The async policy is required: a deferred call would not start until get(), and
        // WaitForListenings would wait for a listening that never registers.
        return std::async(std::launch::async, [this, id, client] {
            return service.Core().Execute(CommandCall{std::string(kSysInfoEndpoint), client, "WMIService", 4,
                                                      R"({"filterEvent":)" + std::to_string(id) + "}"},
                                          [this](const std::string& text) {
                                              // Texts may be delivered on another thread than the
                                              // one reading them, so this and Texts() share the
                                              // mutex.
                                              std::lock_guard lock(mutex);
                                              texts.push_back(text);
                                          });
        });
    }

    CommandReply Stop(std::int32_t id, std::string client = "Family_test")
    {
        // The client name must match the one given to Listen, since a stop from another client
        // does not find the listening.
        return service.Core().Execute(CommandCall{std::string(kSysInfoEndpoint), client, "WMIService", 8,
                                                  R"({"filterEvent":)" + std::to_string(id) + "}"},
                                      {});
    }

    std::vector<std::string> Texts()
    {
        std::lock_guard lock(mutex);
        return texts;
    }

    SimulatedService service;
    std::mutex mutex;
    std::vector<std::string> texts;
};

TEST_F(BiosEventTest, StartPendsAndCarriesItsEventsUntilStopped)
{
    auto listening = Listen(24);
    // Without this wait the events could be raised before the listening exists and be lost.
    service.Events().WaitForListenings(1);
    service.Events().Raise(24, 3);
    service.Events().Raise(20, 7); // another id: not this listening's
    service.Events().Raise(24, 5);
    EXPECT_EQ(Result(Stop(24)), kStopRequested);
    // A stop is only a request; the listening has ended once get() returns, so the texts are read
    // after it.
    const auto reply = listening.get();
    EXPECT_EQ(Result(reply), kListeningEnded);
    EXPECT_EQ(Texts(), (std::vector<std::string>{R"({"eventId":24,"eventData":3})", R"({"eventId":24,"eventData":5})"}));
    EXPECT_EQ(service.Events().Listenings(), 0u);
}

TEST_F(BiosEventTest, StopAnswersWhatItFound)
{
    // Stop tells three cases apart: the client has no listening, it listens but not for this id,
    // or a listening was found and asked to end.
    EXPECT_EQ(Result(Stop(24)), kNotListening);
    auto listening = Listen(20);
    service.Events().WaitForListenings(1);
    EXPECT_EQ(Result(Stop(24)), kEventIdNotListened);
    EXPECT_EQ(Result(Stop(20, "Other_client")), kNotListening);
    // A second start for the same id answers at once instead of pending, which lets it run on the
    // test thread.
    EXPECT_EQ(Result(Call(service, kWmiServiceModule, 4, R"({"filterEvent":20})")), kAlreadyListening);
    EXPECT_EQ(Result(Stop(0)), kStopRequested); // 0 ends every listening of the client
    EXPECT_EQ(Result(listening.get()), kListeningEnded);
}

TEST_F(BiosEventTest, ListeningForEveryEventAndBadFilters)
{
    auto listening = Listen(0);
    service.Events().WaitForListenings(1);
    service.Events().Raise(20, 1);
    service.Events().Raise(24, 2);
    Stop(0);
    listening.get();
    EXPECT_EQ(Texts().size(), 2u);

    // A negative id and a missing one share a status, while text that is not JSON has its own.
    EXPECT_EQ(Call(service, kWmiServiceModule, 4, R"({"filterEvent":-1})").status, WmiServiceStatus::FilterEventInvalid);
    EXPECT_EQ(Call(service, kWmiServiceModule, 8, R"({})").status, WmiServiceStatus::FilterEventInvalid);
    EXPECT_EQ(Call(service, kWmiServiceModule, 4, "filter").status, WmiServiceStatus::FailedToParseJson);
}

TEST_F(BiosEventTest, PrivacyPanelChangeRaisesEvent20)
{
    auto listening = Listen(20);
    service.Events().WaitForListenings(1);
    // State ON, visibility up one step from 100.
    auto reply = Call(service, kWmiServiceModule, 2,
                      R"({"command":2,"commandType":62,"inputDataSize":4,"inputData":"/v8AAA==","returnDataSize":0})");
    EXPECT_EQ(Result(reply)["returnCode"], 0);
    Stop(20);
    listening.get();
    // The data packs two bytes: 101 * 256 + 254 = 26110, so the step from 100 to 101 shows in the
    // upper one.
    EXPECT_EQ(Texts(), std::vector<std::string>{R"({"eventId":20,"eventData":26110})"}); // 0xFE | 101 << 8
}

TEST_F(BiosEventTest, ShutdownEndsEveryListening)
{
    auto first = Listen(20);
    auto second = Listen(24, "Other_client");
    // Both must be registered before the shutdown, as a start that comes later is answered without
    // ever listening.
    service.Events().WaitForListenings(2);
    service.Events().Shutdown();
    EXPECT_EQ(Result(first.get()), kListeningEnded);
    EXPECT_EQ(Result(second.get()), kListeningEnded);
    // After a shutdown a new start ends immediately; if it pended, this call would block the test.
    EXPECT_EQ(Result(Call(service, kWmiServiceModule, 4, R"({"filterEvent":20})")), kListeningEnded);
}

} // namespace
} // namespace Simulators::Service
