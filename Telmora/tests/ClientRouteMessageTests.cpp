/*
 * Checks the request texts and reply rules of the client route on plain strings, without a session
 * or an RPC client. The expected requests are written out in full, so a change to a token or to
 * the order of the parts shows up here.
 */
#include "Telmora/messages/AnalyticsRoutes.h"
#include "Telmora/messages/ClientRouteMessages.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace Telmora {
namespace {

using Op = ClientOperation;

TEST(ClientRouteMessages, MessageIsNameTokenAndPayload)
{
    EXPECT_EQ(ClientMessage("App", Op::StartAppSession), "App::CONNECT_APP::");
    EXPECT_EQ(ClientMessage("App", Op::SetConsent, "{}"), "App::SET_CONSENT::{}");
    EXPECT_EQ(ClientMessage("App", Op::GetDocumentURLs), "App::GET_PRIVACY_DOCUMENTS::");
    EXPECT_EQ(ClientMessage("App", Op::CollectEvent, "x"), "App::COLLECT_DATACLASS::x");
}

TEST(ClientRouteMessages, DataClassObjectInsertsFieldsUnchanged)
{
    // Two elements go in without brackets and come out inside them; the next check shows that no
    // fields still gives a valid empty array.
    EXPECT_EQ(DataClassObject("N", "1", "2.0", R"({"id":"1"},{"id":"2"})"),
              R"({"name":"N","id":"1","version":"2.0","fields":[{"id":"1"},{"id":"2"}]})");
    EXPECT_EQ(DataClassObject("N", "1", "2.0", ""), R"({"name":"N","id":"1","version":"2.0","fields":[]})");
    // Parsed rather than compared as text: the quote in the name must survive the round trip.
    const auto quoted = nlohmann::json::parse(DataClassObject("a\"b", "1", "v", ""));
    EXPECT_EQ(quoted["name"], "a\"b");
}

TEST(ClientRouteMessages, RepliesByOperation)
{
    // "app::ACK::" has the right length but the wrong case, while "xApp::ACK::" is one character
    // too long. Results 5 and 7 win over a good reply text because the result is judged first. The
    // bare "::SUCCESS" passes for a collect and fails for the other two operations tried with it.
    const struct {
        Op operation;
        std::int32_t result;
        const char* reply;
        std::int32_t code;
    } cases[] = {
        {Op::StartAppSession, 0, "App::ACK::", 0},
        {Op::StartAppSession, 0, "App::ACK:: ", MissingReplyToken},
        {Op::StartAppSession, 0, "app::ACK::", MissingReplyToken},
        {Op::StartAppSession, 0, "xApp::ACK::", MissingReplyToken},
        {Op::StartAppSession, 0, "App::SUCCESS::", MissingReplyToken},
        {Op::StartAppSession, 5, "App::ACK::", 5},
        {Op::CollectEvent, 0, "::SUCCESS", 0},
        {Op::CollectEvent, 0, "App::SUCCESS::", 0},
        {Op::RegisterDataClass, 0, "::SUCCESS", MissingReplyToken},
        {Op::SetConsent, 0, "::SUCCESS", MissingReplyToken},
        {Op::SetConsent, 0, "ok ::SUCCESS:: ok", 0},
        {Op::SetConsent, 7, "::SUCCESS::", 7},
        {Op::GetConsent, 0, "App::CONSENT_RECORD::{}", 0},
        {Op::GetConsent, 0, "{}", MissingReplyToken},
        {Op::GetDocumentURLs, 0, "::PRIVACY_DOCUMENTS::{}", 0},
    };
    // The reply labels a failure, but several rows share a reply, so compare the codes as well.
    for (const auto& c : cases)
        EXPECT_EQ(ReadClientReply(c.operation, c.result, c.reply, "App").Code, c.code) << c.reply;
}

TEST(ClientRouteMessages, PayloadIsEverythingAfterTheFirstToken)
{
    EXPECT_EQ(ReadClientReply(Op::GetConsent, 0, "App::CONSENT_RECORD::{\"a\":1}", "App").Payload, "{\"a\":1}");
    // The second token belongs to the payload, as the search stops at the first one.
    EXPECT_EQ(ReadClientReply(Op::GetConsent, 0, "::CONSENT_RECORD::{}::CONSENT_RECORD::{}", "App").Payload,
              "{}::CONSENT_RECORD::{}");
    // Empty but present, whereas the failed exchange below has no payload.
    EXPECT_EQ(ReadClientReply(Op::GetDocumentURLs, 0, "::PRIVACY_DOCUMENTS::", "App").Payload, "");
    EXPECT_FALSE(ReadClientReply(Op::GetConsent, 3, "::CONSENT_RECORD::{}", "App").Payload);
}

} // namespace
} // namespace Telmora
