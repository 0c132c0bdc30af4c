/*
 * Checks the analytics commands in process: session start, data classes, events and sends land in
 * an inbox, while consent and documents are served from one consent record. The version probe goes
 * through a different module but takes its answer from the same analytics state. Knobs on that
 * state replace replies, and the service's general knobs force a failing status.
 */
#include "Platform/testsupport/TempStateRoot.h"
#include "ServiceTestSupport.h"
#include "Simulators/service/AnalyticsServiceModule.h"
#include "Simulators/service/SystemPropertiesServiceModule.h"

#include <gtest/gtest.h>

namespace Simulators::Service {
namespace {

using namespace Simulators::Service::Testing;

// Parsing runs with exceptions off, so a reply that is not JSON gives a discarded value instead of
// throwing.
nlohmann::json Parsed(const CommandReply& reply)
{
    return nlohmann::json::parse(reply.reply, nullptr, false);
}

class AnalyticsServiceTest : public Platform::Testing::PlatformTest {
protected:
    CommandReply Send(std::uint32_t command, const std::string& request)
    {
        return Call(service, kAnalyticsServiceModule, command, request);
    }
    CommandReply Probe() { return Call(service, kSystemPropertiesServiceModule, kGetVersionCommand, "{}"); }

    SimulatedService service;
};

TEST_F(AnalyticsServiceTest, VersionProbeAnswersTheSetVersionOrItsFault)
{
    EXPECT_EQ(Probe().reply, R"({"result":{"getVersion":"1.48.0.0"}})");
    service.Analytics().Knobs().SetServiceVersion("1.49");
    EXPECT_EQ(Probe().reply, R"({"result":{"getVersion":"1.49"}})");
    // This replaces the whole reply text, valid JSON or not, where SetServiceVersion changes only
    // the version inside it.
    service.Analytics().Knobs().SetProbeReply("not json");
    EXPECT_EQ(Probe().reply, "not json");

    // The replaced reply is still set at this point, yet the fault wins: status 5 comes with an
    // empty reply.
    FailVersionProbe(service.Knobs(), 5);
    const auto failed = Probe();
    EXPECT_EQ(failed.status, 5);
    EXPECT_EQ(failed.reply, "");
}

TEST_F(AnalyticsServiceTest, SessionStartEchoesTheSessionWithAllThreeMembers)
{
    struct Case {
        const char* name;
        std::string request;
        std::int32_t status;
        std::string reply;
    };
    // The name and version go with an optional user_id: when absent it is echoed as "", but when
    // present it must be a string. A refused request has an empty reply.
    const Case cases[] = {
        {"with user", R"({"app_session":{"app_name":"App","app_version":"1.0","user_id":"u"}})", 0,
         R"({"app_session":{"app_name":"App","app_version":"1.0","user_id":"u"}})"},
        {"without user", R"({"app_session":{"app_name":"App","app_version":"1.0"}})", 0,
         R"({"app_session":{"app_name":"App","app_version":"1.0","user_id":""}})"},
        {"no version", R"({"app_session":{"app_name":"App"}})", kAnalyticsMalformedRequest, ""},
        {"user not a string", R"({"app_session":{"app_name":"App","app_version":"1","user_id":3}})",
         kAnalyticsMalformedRequest, ""},
        {"not JSON", "app_session", kAnalyticsMalformedRequest, ""},
    };
    for (const auto& c : cases) {
        const auto reply = Send(0, c.request);
        EXPECT_EQ(reply.status, c.status) << c.name;
        EXPECT_EQ(reply.reply, c.reply) << c.name;
    }
    // Of the five cases only the first two are accepted, and refused ones leave nothing in the
    // inbox. Fatal, because the next line indexes the second session.
    ASSERT_EQ(service.Analytics().Inbox().Sessions().size(), 2u);
    EXPECT_EQ(service.Analytics().Inbox().Sessions()[1]["app_name"], "App");
}

TEST_F(AnalyticsServiceTest, DataClassesEventsAndSendsAreTakenIn)
{
    EXPECT_EQ(Send(2, R"({"data_class":{"name":"Norvik Ampora","id":"10.42"}})").status, 0);
    // A data class without an id is refused.
    EXPECT_EQ(Send(2, R"({"data_class":{"name":"x"}})").status, kAnalyticsMalformedRequest);
    EXPECT_EQ(Send(4, R"({"events":[{"eventid":"e1"}]})").status, 0);
    // The events member must be an array; an object is refused.
    EXPECT_EQ(Send(4, R"({"events":{}})").status, kAnalyticsMalformedRequest);
    EXPECT_EQ(Send(8, "{}").status, 0);

    const auto& inbox = service.Analytics().Inbox();
    // Two data classes and two event batches were sent, but just the well-formed one of each is
    // stored.
    ASSERT_EQ(inbox.DataClasses().size(), 1u);
    EXPECT_EQ(inbox.DataClasses()[0].id, "10.42");
    ASSERT_EQ(inbox.Collects().size(), 1u);
    EXPECT_EQ(inbox.Collects()[0]["events"][0]["eventid"], "e1");
    EXPECT_EQ(inbox.Sends(), 1);
    EXPECT_EQ(Send(1, "{}").status, kFunctionNotFound);
}

TEST_F(AnalyticsServiceTest, ConsentIsReadWrittenAndRefusedWhenManaged)
{
    const auto record = Parsed(Send(16, "{}"));
    // A new record starts with permissions at "Unknown", which is what the write below has to
    // change.
    EXPECT_EQ(record["processing_permissions"]["marketing"], "Unknown");
    EXPECT_EQ(record["managed"], false);

    const std::string write =
        R"({"processing_permissions":{"marketing":"Accepted","support":"Rejected","product_enhancement":"Accepted",)"
        R"("transfer_out_of_country":"Accepted"},"consent_source":"App"})";
    // The write is checked twice: in the stored record itself and through the read command, so a
    // reply built from anything else would show.
    EXPECT_EQ(Send(32, write).status, 0);
    const auto stored = service.Analytics().Consent().Record();
    EXPECT_EQ(stored["processing_permissions"]["support"], "Rejected");
    EXPECT_EQ(stored["consent_source"], "App");
    // With all four permissions given, the record's own unknown flag is false as well.
    EXPECT_EQ(stored["processing_permission_is_unknown"], false);
    EXPECT_EQ(Parsed(Send(16, "{}"))["processing_permissions"]["marketing"], "Accepted");

    // A permission must be text, and a request without the permissions object is refused even when
    // it names a source.
    EXPECT_EQ(Send(32, R"({"processing_permissions":{"marketing":1}})").status, kAnalyticsMalformedRequest);
    EXPECT_EQ(Send(32, R"({"consent_source":"App"})").status, kAnalyticsMalformedRequest);
    service.Analytics().Consent().SetManaged(true);
    // The same request succeeded above, so the refusal comes from the managed flag and not from
    // the request's form.
    EXPECT_EQ(Send(32, write).status, kAnalyticsConsentManaged);
}

TEST_F(AnalyticsServiceTest, DocumentsComeFromTheRecord)
{
    const auto documents = Parsed(Send(64, "{}"))["processing_documents"];
    EXPECT_EQ(documents["privacyurl"], "https://www.norvik.example/privacy");
    EXPECT_EQ(documents["storageurl"], "https://www.norvik.example/storage");
    EXPECT_FALSE(documents.contains("privacyver"));

    // Replace swaps the entire record, so the URLs are gone. The command then answers an empty
    // object with no error.
    service.Analytics().Consent().Replace(Json{{"managed", false}});
    EXPECT_EQ(Send(64, "{}").reply, R"({"processing_documents":{}})");
}

TEST_F(AnalyticsServiceTest, WholeReplyKnobReplacesOneCommandsReply)
{
    service.Analytics().Knobs().SetServiceReply(0, R"({"app_session":{}})");
    const auto session = Send(0, R"({"app_session":{"app_name":"App","app_version":"1.0"}})");
    EXPECT_EQ(session.status, 0);
    EXPECT_EQ(session.reply, R"({"app_session":{}})");
    // A replaced reply also skips the normal handling: the request was valid, yet no session was
    // recorded.
    EXPECT_TRUE(service.Analytics().Inbox().Sessions().empty());

    // The last argument picks which call gets the replacement. With 2, the first read answers the
    // real record, the second "no record", and the third the real record again.
    service.Analytics().Knobs().SetServiceReply(16, "no record", 2);
    EXPECT_NE(Send(16, "{}").reply, "no record");
    EXPECT_EQ(Send(16, "{}").reply, "no record");
    EXPECT_NE(Send(16, "{}").reply, "no record");

    // The replacement for command 0 is still set, but the forced status takes precedence over it.
    service.Knobs().SetCommandStatus(std::string(kSysInfoEndpoint), std::string(kAnalyticsServiceModule), 0, 5);
    EXPECT_EQ(Send(0, R"({"app_session":{"app_name":"App","app_version":"1.0"}})").status, 5);
}

} // namespace
} // namespace Simulators::Service
