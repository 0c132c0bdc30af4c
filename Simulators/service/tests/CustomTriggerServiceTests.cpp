/*
 * Covers custom triggers, which are started under an id, record the BIOS events that match their
 * event id and are queried until stopped. Events come from the same hub that feeds the listenings,
 * so the tests raise them there and read the counts and last values back by command.
 */
#include "Platform/testsupport/TempStateRoot.h"
#include "ServiceTestSupport.h"

#include <gtest/gtest.h>

namespace Simulators::Service {
namespace {

using namespace Simulators::Service::Testing;
namespace S = CustomTriggerStatus;

class CustomTriggerServiceTest : public Platform::Testing::PlatformTest {
protected:
    CommandReply Send(std::uint32_t command, const std::string& request)
    {
        return Call(service, kCustomTriggerServiceModule, command, request);
    }

    SimulatedService service;
};

TEST_F(CustomTriggerServiceTest, TriggerSeesItsEventsUntilStopped)
{
    EXPECT_EQ(Result(Send(4, R"({"triggerId":"t1","eventId":24})")), 0);
    // Starting a trigger that already runs is no failure: the status stays 0 and the result is 1.
    EXPECT_EQ(Result(Send(4, R"({"triggerId":"t1","eventId":24})")), 1);
    EXPECT_EQ(Result(Send(4, R"({"triggerId":"all","eventId":0})")), 0);
    service.Events().Raise(20, 9);
    service.Events().Raise(24, 3);
    // The data of event 20 (9) does not reach t1, which listens for 24 and so reports 3.
    EXPECT_EQ(Result(Send(16, R"({"triggerId":"t1"})")), 3);
    EXPECT_EQ(Result(Send(32, R"({"triggerId":"t1"})")), 24);
    EXPECT_EQ(Result(Send(2, R"({"triggerId":"t1"})")), 0);
    const auto info = Result(Send(64, R"({"triggerId":"all"})"));
    // "all" saw events 20 and 24. Raising t1 by command 2 adds to t1's own raised count but not to
    // the events seen here.
    EXPECT_EQ(info["events"], 2);
    EXPECT_EQ(info["lastEventId"], 24);
    EXPECT_EQ(Result(Send(64, R"({"triggerId":"t1"})"))["raised"], 1);

    EXPECT_EQ(Result(Send(8, R"({"triggerId":"t1"})")), 0);
    // A repeated stop is told by its result, whereas reading or raising a stopped trigger fails
    // with a status.
    EXPECT_EQ(Result(Send(8, R"({"triggerId":"t1"})")), 2);
    EXPECT_EQ(Send(16, R"({"triggerId":"t1"})").status, S::NotStarted);
    EXPECT_EQ(Send(2, R"({"triggerId":"t1"})").status, S::NotStarted);
}

TEST_F(CustomTriggerServiceTest, RequestsAreChecked)
{
    EXPECT_EQ(Send(8, R"({"triggerId":null})").status, S::TriggerIdNull);
    // An empty id counts as null.
    EXPECT_EQ(Send(4, R"({"triggerId":"","eventId":1})").status, S::TriggerIdNull);
    EXPECT_EQ(Send(4, R"({"triggerId":"t"})").status, S::EventIdNull);
    // A missing event id has its own status, but a negative one counts as a malformed request.
    EXPECT_EQ(Send(4, R"({"triggerId":"t","eventId":-1})").status, S::FailedToParseJson);
    EXPECT_EQ(Send(32, "trigger").status, S::FailedToParseJson);
    EXPECT_EQ(Send(1, R"({"triggerId":"t"})").status, kFunctionNotFound);
}

} // namespace
} // namespace Simulators::Service
