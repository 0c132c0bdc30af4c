/*
 * Runs the emitters without a real service. An in-process server holds scripted replies, looked up
 * by the exact request text, and records the calls it gets; the tests check both the status an
 * emitter returns and the calls it made. A successful request runs open, connect, command, close,
 * so the connect request needs a scripted reply as well as the command. The console emitter needs
 * no server and acknowledges what it is given.
 */
#include "Norvik.Analytics/Emitters/ConsoleDataEmitter.h"
#include "Norvik.Analytics/Emitters/RpcDataEmitter.h"
#include "Platform/core/ConsoleOutput.h"
#include "Platform/rpc/ScriptedRpcServer.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <thread>

namespace Norvik::Analytics {
namespace {

using Platform::Rpc::CommandScript;
using Platform::Rpc::RecordedCall;

// Has to match the endpoint the emitter opens, or the scripted replies would not reach it.
constexpr const char* kEndpoint = "NorvikAnalyticsRpcEndpoint";

// Installs the server before a test creates its emitter, and scripts the connect request of "App"
// so that a test adds just its own commands.
class RpcDataEmitterTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        Platform::Rpc::InstallInProcessServer(server);
        Reply("App::CONNECT_APP::", "App::ACK::");
    }
    // The installed server is shared state outside the fixture, so it is taken out again before
    // the next test.
    void TearDown() override { Platform::Rpc::InstallInProcessServer(nullptr); }

    // Scripting the same request again replaces its earlier reply, which lets a test change the
    // answer halfway through.
    void Reply(const std::string& request, const std::string& reply)
    {
        server->ScriptCommand(kEndpoint, "Selvo", 0, request, CommandScript::Reply(reply));
    }

    // Lists the executed commands in order, leaving out opens and closes.
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> requests;
        for (const auto& call : server->Executes())
            requests.push_back(call.request);
        return requests;
    }

    std::shared_ptr<Platform::Rpc::ScriptedRpcServer> server = std::make_shared<Platform::Rpc::ScriptedRpcServer>();
};

TEST_F(RpcDataEmitterTest, ConnectSucceedsOnAnyReplyToken)
{
    Reply("App::COLLECT_DATACLASS::{}", "App::SUCCESS::");
    RpcDataEmitter emitter;
    EXPECT_EQ(emitter.SendEvents("App", "{}"), 0);
    // Connecting accepts SUCCESS as well as ACK. The third attempt gets an error name instead, and
    // its code, 23, becomes the result of the whole send.
    Reply("App::CONNECT_APP::", "App::SUCCESS::");
    EXPECT_EQ(emitter.SendEvents("App", "{}"), 0);
    Reply("App::CONNECT_APP::", R"(ErrorCode : ApplicationNotSigned")");
    EXPECT_EQ(emitter.SendEvents("App", "{}"), 23);
    // Each connected request closed its connection; the refused connect did not.
    std::size_t closes = 0;
    for (const auto& call : server->Calls())
        closes += call.kind == RecordedCall::Kind::Close;
    EXPECT_EQ(closes, 2u);
}

TEST_F(RpcDataEmitterTest, AccessDeniedAtOpenSendsNothing)
{
    // An open that fails with status 5 is reported as 33; another failure, such as 1722 below,
    // becomes the general 1.
    server->ScriptOpen(kEndpoint, {5, ""});
    RpcDataEmitter emitter;
    // A leftover value shows that the output is cleared even when the connection cannot be opened.
    std::string consent = "stale";
    EXPECT_EQ(emitter.SendEvents("App", "{}"), 33);
    EXPECT_EQ(emitter.GetConsent("App", consent), 33);
    EXPECT_EQ(consent, "");
    EXPECT_TRUE(server->Executes().empty());
    server->ScriptOpen(kEndpoint, {1722, ""});
    EXPECT_EQ(emitter.SetConsent("App", {}), 1);
}

TEST_F(RpcDataEmitterTest, RegistrationStopsAtTheFirstRefusal)
{
    Reply("App::REGISTER_DATACLASS::d1", "App::SUCCESS::");
    Reply("App::REGISTER_DATACLASS::d2", R"(ErrorCode : MalformedDataclass")");
    // Scripted although it is not expected to be sent: its absence from the requests is then due
    // to the stop at d2, not to a missing reply.
    Reply("App::REGISTER_DATACLASS::d3", "App::SUCCESS::");
    RpcDataEmitter emitter;
    EXPECT_EQ(emitter.SendRegistration("App", {"d1", "d2", "d3"}), 14);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"App::CONNECT_APP::", "App::REGISTER_DATACLASS::d1",
                                                    "App::REGISTER_DATACLASS::d2"}));
    // The connection had been accepted, so it is closed even though a registration was refused.
    EXPECT_EQ(server->Calls().back().kind, RecordedCall::Kind::Close);
    EXPECT_EQ(emitter.SendRegistration("App", {}), 0);
}

TEST_F(RpcDataEmitterTest, CollectNeedsTheFullSuccessToken)
{
    // The closing colons are missing, so this does not count as success. A call that fails with a
    // status, as below, gives the same 1.
    Reply("App::COLLECT_DATACLASS::e", "App::SUCCESS");
    RpcDataEmitter emitter;
    EXPECT_EQ(emitter.SendEvents("App", "e"), 1);
    server->ScriptCommand(kEndpoint, "Selvo", 0, "App::COLLECT_DATACLASS::e", CommandScript::Status(1726));
    EXPECT_EQ(emitter.SendEvents("App", "e"), 1);
}

TEST_F(RpcDataEmitterTest, ConsentAndDocumentsAreCutOutOfTheReply)
{
    Reply("App::GET_CONSENT::", R"(App::CONSENT_RECORD::{"managed":true})");
    Reply("App::GET_PRIVACY_DOCUMENTS::", R"(::PRIVACY_DOCUMENTS::{"privacyurl":"p"})");
    // Replies are found by exact text, so this body must equal what default permissions write:
    // three members in alphabetical order, set to Unknown.
    Reply(R"(App::SET_CONSENT::{"marketing":"Unknown","product_enhancement":"Unknown","support":"Unknown"})",
          "App::SUCCESS::");
    RpcDataEmitter emitter;
    std::string consent;
    std::string documents;
    EXPECT_EQ(emitter.GetConsent("App", consent), 0);
    // Consent is reduced to the JSON behind its token, whereas the documents reply below is handed
    // back whole, token included.
    EXPECT_EQ(consent, R"({"managed":true})");
    EXPECT_EQ(emitter.GetPrivacyDocuments("App", documents), 0);
    EXPECT_EQ(documents, R"(::PRIVACY_DOCUMENTS::{"privacyurl":"p"})");
    EXPECT_EQ(emitter.SetConsent("App", {}), 0);
    Reply("App::GET_CONSENT::", R"(ErrorCode : UnableToSetConsentForManagedDevice")");
    // The earlier consent text is still in the variable here; a refused request has to empty it.
    EXPECT_EQ(emitter.GetConsent("App", consent), 19);
    EXPECT_EQ(consent, "");
}

TEST_F(RpcDataEmitterTest, RequestsOfTwoThreadsNeverInterleave)
{
    Reply("B::CONNECT_APP::", "B::ACK::");
    Reply("App::COLLECT_DATACLASS::e", "App::SUCCESS::");
    Reply("B::COLLECT_DATACLASS::e", "B::SUCCESS::");
    constexpr int kRounds = 200;
    auto run = [](const std::string& app) {
        RpcDataEmitter emitter; // each its own emitter, one shared client
        for (int i = 0; i < kRounds; ++i)
            EXPECT_EQ(emitter.SendEvents(app, "e"), 0);
    };
    std::thread first(run, "App");
    std::thread second(run, "B");
    // Both threads must have ended before the recorded calls are read, so that the list is
    // complete.
    first.join();
    second.join();

    // Every request is open, connect, collect, close of one application.
    const auto calls = server->Calls();
    // Two threads, 200 rounds and 4 calls a round make 1600. Checking this first keeps the index i
    // + 3 below within the list.
    ASSERT_EQ(calls.size(), 2u * kRounds * 4u);
    for (std::size_t i = 0; i < calls.size(); i += 4) {
        ASSERT_EQ(calls[i].kind, RecordedCall::Kind::Open) << i;
        ASSERT_EQ(calls[i + 3].kind, RecordedCall::Kind::Close) << i;
        // Takes the application from the connect request, such as "B" from "B::CONNECT_APP::". The
        // collect that follows must carry the same one, so a call slipped in by the other thread
        // would show.
        const std::string app = calls[i + 1].request.substr(0, calls[i + 1].request.find(':'));
        ASSERT_EQ(calls[i + 1].request, app + "::CONNECT_APP::") << i;
        ASSERT_EQ(calls[i + 2].request, app + "::COLLECT_DATACLASS::e") << i;
    }
}

TEST(ConsoleDataEmitter, AcknowledgesEverything)
{
    ConsoleDataEmitter emitter;
    // The old value must be gone afterwards: the call succeeds, but there is no consent to return.
    std::string consent = "x";
    EXPECT_EQ(emitter.SendRegistration("App", {"d"}), 0);
    EXPECT_EQ(emitter.SendEvents("App", "m"), 0);
    EXPECT_EQ(emitter.GetConsent("App", consent), 0);
    EXPECT_EQ(consent, "");
    EXPECT_EQ(emitter.SetConsent("App", {}), 0);
}

// Needs a name of its own, because googletest does not allow TEST and TEST_F in one suite.
class ConsoleDataEmitterTest : public Platform::Testing::PlatformTest {};

TEST_F(ConsoleDataEmitterTest, EachMessageIsOneConsoleLineAndAcknowledged)
{
    Platform::Testing::CaptureConsoleLines();
    ConsoleDataEmitter emitter;
    // Starts at a value other than success, so a 0 afterwards proves that Send wrote it.
    std::int32_t status = -1;
    EXPECT_EQ(emitter.Send("App::COLLECT_DATACLASS::e", status), "::ACK::");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Platform::Testing::CapturedConsoleLines(), std::vector<std::string>{"App::COLLECT_DATACLASS::e"});
}

} // namespace
} // namespace Norvik::Analytics

namespace Norvik::Analytics {
namespace {

// A success token counts just for the request it belongs to: ACK does not confirm a collect,
// SUCCESS does not answer a consent query, and CONSENT_RECORD does not confirm setting consent.
// MessageToStatusCode alone gives 0 for these replies, so the emitter must check more than that.
TEST_F(RpcDataEmitterTest, ATokenOfAnotherRequestIsNoSuccess)
{
    Reply("App::COLLECT_DATACLASS::e", "App::ACK::");
    Reply("App::GET_CONSENT::", "App::SUCCESS::");
    Reply(R"(App::SET_CONSENT::{"marketing":"Unknown","product_enhancement":"Unknown","support":"Unknown"})",
          "App::CONSENT_RECORD::{}");
    RpcDataEmitter emitter;
    std::string consent;
    EXPECT_EQ(emitter.SendEvents("App", "e"), 1);
    EXPECT_EQ(emitter.GetConsent("App", consent), 1);
    EXPECT_EQ(consent, "");
    EXPECT_EQ(emitter.SetConsent("App", {}), 1);
}

} // namespace
} // namespace Norvik::Analytics
