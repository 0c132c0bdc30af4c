/*
 * Covers the text messages of the analytics endpoint, in which an app name, a request token
 * between double colons and a payload form one string. The parser is tested alone first, then
 * whole requests go through the service and are checked by their replies and by what the inbox and
 * the consent record kept. Refusals arrive as reply text under a status of 0, so tests have to
 * compare the text to tell them from successes. Knobs override replies, both for direct calls and
 * for clients that come in over Orvanel.
 */
#include "Platform/testsupport/TempStateRoot.h"
#include "ServiceTestSupport.h"
#include "Simulators/service/AnalyticsServiceModule.h"
#include "Simulators/service/SelvoMessage.h"
#include "Simulators/service/ServiceRpcServer.h"
#include "Simulators/service/tests/DaemonTestSupport.h"

#include <gtest/gtest.h>

namespace Simulators::Service {
namespace {

using namespace Simulators::Service::Testing;
using Testing::RunOverOrvanel;

class SelvoServiceTest : public Platform::Testing::PlatformTest {
protected:
    // Expects status 0 even for messages that are refused, because the error is part of the reply
    // text.
    std::string Send(const std::string& message)
    {
        const auto reply = Call(service, kSelvoModule, 0, message, kAnalyticsEndpoint);
        EXPECT_EQ(reply.status, 0) << message;
        return reply.reply;
    }

    SimulatedService service;
};

TEST(SelvoMessageTest, SplitsAtTheEarliestRequestToken)
{
    struct Case {
        const char* text;
        bool found;
        std::string app;
        SelvoRequest request;
        std::string payload;
    };
    // The second row has another token inside its payload: the split is at the first one, so the
    // later token stays payload. The third shows that the parser accepts an empty app name, which
    // the service itself refuses. A token that lacks its last colon is not found.
    const Case cases[] = {
        {"App::CONNECT_APP::", true, "App", SelvoRequest::Connect, ""},
        {"App::SET_CONSENT::{\"x\":\"::GET_CONSENT::\"}", true, "App", SelvoRequest::SetConsent,
         "{\"x\":\"::GET_CONSENT::\"}"},
        {"::GET_PRIVACY_DOCUMENTS::", true, "", SelvoRequest::GetPrivacyDocuments, ""},
        {"A b::COLLECT_DATACLASS::{}", true, "A b", SelvoRequest::CollectDataClass, "{}"},
        {"App::CONNECT_APP:", false, "", SelvoRequest::Connect, ""},
        {"", false, "", SelvoRequest::Connect, ""},
    };
    for (const auto& c : cases) {
        const auto message = ParseSelvoMessage(c.text);
        // In rows with found set to false the remaining fields are mere fillers, and the loop goes
        // on before comparing them.
        ASSERT_EQ(message.has_value(), c.found) << c.text;
        if (!message)
            continue;
        EXPECT_EQ(message->appName, c.app) << c.text;
        EXPECT_EQ(message->request, c.request) << c.text;
        EXPECT_EQ(message->payload, c.payload) << c.text;
    }
}

TEST_F(SelvoServiceTest, EveryTokenGetsItsAcknowledgement)
{
    EXPECT_EQ(Send("App::CONNECT_APP::"), "App::ACK::");
    EXPECT_EQ(Send(R"(App::REGISTER_DATACLASS::{"name":"Norvik Ampora","id":"10.42","version":"1.0","fields":[{"id":"1"}]})"),
              "App::SUCCESS::");
    EXPECT_EQ(Send(R"(App::COLLECT_DATACLASS::{"events":[{"appsession":{"V":"2.0"},"data":[{"1":"x"}]}]})"),
              "App::SUCCESS::");
    EXPECT_EQ(Send(R"(App::SET_CONSENT::{"marketing":"Accepted","support":"Accepted","product_enhancement":"Rejected","transfer_out_of_country":"Unknown"})"),
              "App::SUCCESS::");

    const std::string record = Send("App::GET_CONSENT::");
    const std::string recordToken = "App::CONSENT_RECORD::";
    // rfind with position 0 can match only at the start, which makes it a prefix test. What
    // follows the prefix is parsed as JSON.
    ASSERT_EQ(record.rfind(recordToken, 0), 0u) << record;
    const auto parsed = nlohmann::json::parse(record.substr(recordToken.size()));
    EXPECT_EQ(parsed["processing_permissions"]["product_enhancement"], "Rejected");
    // The source of the consent is the app name from the message that set it.
    EXPECT_EQ(parsed["consent_source"], "App");

    const std::string documents = Send("App::GET_PRIVACY_DOCUMENTS::");
    // Compared as raw text, so the order of the keys and the lack of spaces count too.
    EXPECT_EQ(documents, R"(App::PRIVACY_DOCUMENTS::{"privacyurl":"https://www.norvik.example/privacy",)"
                         R"("warrantyurl":"https://www.norvik.example/warranty",)"
                         R"("telemetryurl":"https://www.norvik.example/telemetry",)"
                         R"("storageurl":"https://www.norvik.example/storage"})");

    const auto& inbox = service.Analytics().Inbox();
    // Six messages came from App, but only the connect request is listed here.
    EXPECT_EQ(inbox.Connects(), std::vector<std::string>{"App"});
    ASSERT_EQ(inbox.DataClasses().size(), 1u);
    EXPECT_EQ(inbox.DataClasses()[0].version, "1.0");
    EXPECT_EQ(inbox.DataClasses()[0].fields.size(), 1u);
    ASSERT_EQ(inbox.Collects().size(), 1u);
    EXPECT_EQ(inbox.Collects()[0]["events"][0]["data"][0]["1"], "x");
}

TEST_F(SelvoServiceTest, MalformedRequestsAreRefusedByName)
{
    struct Case {
        const char* message;
        const char* reply;
    };
    // The first dataclass row fails because it has no fields key; an empty fields array is
    // accepted in the knob test below. The consent row with true fails because a permission has to
    // be text such as Accepted.
    const Case cases[] = {
        {"App", "ErrorCode : MalformedOrUnknownMessage"},
        {"::CONNECT_APP::", "ErrorCode : MalformedOrUnknownMessage"},
        {R"(App::REGISTER_DATACLASS::{"name":"n","id":"1","version":"1.0"})", "ErrorCode : MalformedDataclass"},
        {"App::REGISTER_DATACLASS::", "ErrorCode : MalformedDataclass"},
        {R"(App::COLLECT_DATACLASS::{"events":[{"data":[]}]})", "ErrorCode : MalformedJson"},
        {"App::COLLECT_DATACLASS::[1]", "ErrorCode : MalformedJson"},
        {R"(App::SET_CONSENT::{"marketing":true})", "ErrorCode : MalformedJson"},
        {"App::SET_CONSENT::", "ErrorCode : MalformedJson"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Send(c.message), c.reply) << c.message;
    // Refused requests leave nothing behind in the inbox or the consent record.
    EXPECT_TRUE(service.Analytics().Inbox().DataClasses().empty());
    EXPECT_TRUE(service.Analytics().Inbox().Collects().empty());
    EXPECT_EQ(service.Analytics().Consent().Record(), ConsentRecord::Default());

    // The same kind of request is well formed here, so the refusal comes from the managed state
    // alone.
    service.Analytics().Consent().SetManaged(true);
    EXPECT_EQ(Send(R"(App::SET_CONSENT::{"marketing":"Accepted"})"), "ErrorCode : UnableToSetConsentForManagedDevice");
}

TEST_F(SelvoServiceTest, ReplyKnobsReplaceTheReplyAndApplyNothing)
{
    auto& knobs = service.Analytics().Knobs();
    // The reply is sent exactly as given, trailing space included, and is used for each connect
    // until the knobs are cleared.
    knobs.SetSelvoReply(SelvoRequest::Connect, "App::ACK:: ");
    EXPECT_EQ(Send("App::CONNECT_APP::"), "App::ACK:: ");
    EXPECT_EQ(Send("App::CONNECT_APP::"), "App::ACK:: ");

    // The 2 picks the second matching request after this call: the first succeeds, the second gets
    // the error and the third succeeds again. That is why two data classes are kept, not three.
    knobs.SetSelvoError(SelvoRequest::RegisterDataClass, "MalformedDataclass", 2);
    const std::string declaration = R"(App::REGISTER_DATACLASS::{"name":"n","id":"1","version":"1.0","fields":[]})";
    EXPECT_EQ(Send(declaration), "App::SUCCESS::");
    EXPECT_EQ(Send(declaration), "ErrorCode : MalformedDataclass");
    EXPECT_EQ(Send(declaration), "App::SUCCESS::");
    EXPECT_EQ(service.Analytics().Inbox().DataClasses().size(), 2u);

    knobs.SetSelvoReply(SelvoRequest::SetConsent, "Max number of concurrent connections was reached.");
    EXPECT_EQ(Send(R"(App::SET_CONSENT::{"marketing":"Accepted"})"),
              "Max number of concurrent connections was reached.");
    // An overridden request is not carried out: the consent is still the default, and neither
    // connect above reached the inbox.
    EXPECT_EQ(service.Analytics().Consent().Record(), ConsentRecord::Default());
    EXPECT_TRUE(service.Analytics().Inbox().Connects().empty());

    knobs.Clear();
    EXPECT_EQ(Send("App::CONNECT_APP::"), "App::ACK::");
}

TEST_F(SelvoServiceTest, BothRoutesShareOneConsentRecord)
{
    EXPECT_EQ(Send(R"(Tool::SET_CONSENT::{"marketing":"Rejected","support":"Accepted","product_enhancement":"Accepted"})"),
              "Tool::SUCCESS::");
    // The consent was set by a Selvo message and is read here through the other module, so both
    // have to work on the same record.
    const auto serviceRecord = Call(service, kAnalyticsServiceModule, 16, "{}");
    const auto parsed = nlohmann::json::parse(serviceRecord.reply);
    EXPECT_EQ(parsed["processing_permissions"]["marketing"], "Rejected");
    // Tool sent no value for this permission, so it reads Unknown, and the record as a whole is
    // flagged as having an unknown one.
    EXPECT_EQ(parsed["processing_permissions"]["transfer_out_of_country"], "Unknown");
    EXPECT_EQ(parsed["consent_source"], "Tool");
    EXPECT_EQ(parsed["processing_permission_is_unknown"], true);
}

TEST_F(SelvoServiceTest, InProcessClientsSeeTheKnobsOfTheAnalyticsEndpoint)
{
    // From here on Orvanel calls in this process reach this service without a daemon or socket.
    InstallServiceInProcess(service);
    service.Analytics().Knobs().SetSelvoReply(SelvoRequest::Connect, "App::ACK:: ");
    const auto wrong = RunOverOrvanel(u"NorvikAnalyticsRpcEndpoint", u"Selvo", 0, u"App::CONNECT_APP::");
    EXPECT_EQ(wrong.status, 0);
    EXPECT_EQ(wrong.reply, "App::ACK:: ");

    // The open itself fails with 5, so RunOverOrvanel returns before executing the command. The
    // system information endpoint below still opens, as the knob holds for one endpoint.
    service.Knobs().SetOpenStatus(std::string(kAnalyticsEndpoint), 5);
    EXPECT_EQ(RunOverOrvanel(u"NorvikAnalyticsRpcEndpoint", u"Selvo", 0, u"App::GET_CONSENT::").status, 5);
    const auto probe = RunOverOrvanel(u"NorvikSysInfoRpcEndpoint", u"SystemPropertiesService", 22, u"{}");
    EXPECT_EQ(probe.status, 0);
    EXPECT_EQ(probe.reply, R"({"result":{"getVersion":"1.48.0.0"}})");
    // The installed server is shared by the process, so it is removed before later tests could
    // reach this one.
    Platform::Rpc::InstallInProcessServer(nullptr);
}

} // namespace
} // namespace Simulators::Service
