/*
 * Tests the client object that keeps a connection to one endpoint, using a scripted server inside
 * the process instead of a socket. A client is looked up by endpoint name, opened, used for
 * commands and closed, and the server's log shows which of those calls reached it. Client objects
 * are shared by name and outlive a single lookup, so the fixture resets them between tests.
 */
#include "Platform/rpc/ScriptedRpcServer.h"
#include "Platform/rpc/Sorvith.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/Activation.h"

#include <gtest/gtest.h>

namespace Platform::Sorvith {
namespace {

using Rpc::CommandScript;
using Rpc::RecordedCall;

constexpr const char* kAnalytics = "NorvikAnalyticsRpcEndpoint";

class SorvithEndpointClientTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override { Rpc::InstallInProcessServer(scripted); }
    void TearDown() override
    {
        // Lookups of one name return the same object, so without the reset an open connection or a
        // forced failure could carry over into the next test.
        ResetRpcClientsForTest();
        Rpc::InstallInProcessServer(nullptr);
    }

    std::shared_ptr<Rpc::ScriptedRpcServer> scripted = std::make_shared<Rpc::ScriptedRpcServer>();
};

TEST_F(SorvithEndpointClientTest, OneObjectPerEndpointThroughTheActivatedStatics)
{
    auto statics = WinRT::GetActivationFactory<IRpcClientStatics>(RpcClientClassName);
    auto first = statics->GetClientForEndpoint(u"NorvikAnalyticsRpcEndpoint");
    auto again = RpcClient::GetClientForEndpoint(u"NorvikAnalyticsRpcEndpoint");
    auto other = RpcClient::GetClientForEndpoint(u"NorvikSysInfoRpcEndpoint");
    ASSERT_TRUE(first);
    EXPECT_EQ(first.Get(), again.Get());
    EXPECT_NE(first.Get(), other.Get());
}

TEST_F(SorvithEndpointClientTest, CommandsRunOnTheOpenConnectionOnly)
{
    scripted->ScriptOpen(kAnalytics, {0, R"({"Version":"3.0"})"});
    scripted->ScriptCommand(kAnalytics, "Selvo", 0, "App::CONNECT_APP::",
                            CommandScript::Reply("App::ACK::").WithProgress({"p1", "p2"}));
    scripted->ScriptCommand(kAnalytics, "Selvo", 0, "bad", CommandScript::Status(1722));
    auto client = RpcClient::GetClientForEndpoint(u"NorvikAnalyticsRpcEndpoint");

    // Starts with text so that the check below proves a failed call clears the reply.
    std::u16string reply = u"stale";
    EXPECT_EQ(client->ExecuteCommand(u"Selvo", 0, u"App::CONNECT_APP::", reply), Rpc::kStatusInvalidHandle);
    EXPECT_EQ(reply, u"");

    EXPECT_EQ(client->OpenConnection(), 0);
    EXPECT_EQ(client->OpenConnection(), 0); // already open: no second open
    EXPECT_EQ(client->ServerVersion(), u"{\"Version\":\"3.0\"}");
    std::vector<std::u16string> progress;
    EXPECT_EQ(client->ExecuteCommand(u"Selvo", 0, u"App::CONNECT_APP::",
                                     [&](const std::u16string& text) { progress.push_back(text); }, reply),
              0);
    EXPECT_EQ(reply, u"App::ACK::");
    EXPECT_EQ(progress, (std::vector<std::u16string>{u"p1", u"p2"}));
    // The scripted status comes back unchanged as a result; it does not raise.
    EXPECT_EQ(client->ExecuteCommand(u"Selvo", 0, u"bad", reply), 1722);
    EXPECT_EQ(reply, u"");
    EXPECT_EQ(client->CloseConnection(), 0);
    EXPECT_EQ(client->CloseConnection(), 0);

    auto calls = scripted->Calls();
    // One open, two commands and one close. The command sent before the open, the repeated open
    // and the repeated close never reach the server.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, RecordedCall::Kind::Open);
    EXPECT_EQ(calls[3].kind, RecordedCall::Kind::Close);
}

TEST_F(SorvithEndpointClientTest, RefusedOpenIsAResultAndAFailedCallRaises)
{
    scripted->ScriptOpen(kAnalytics, {5, ""});
    auto client = RpcClient::GetClientForEndpoint(u"NorvikAnalyticsRpcEndpoint");
    EXPECT_EQ(client->OpenConnection(), 5);

    // From here on calls on this endpoint raise instead of returning a status, until S_OK is set
    // again.
    SetCallFailureForTest(u"NorvikAnalyticsRpcEndpoint", MakeHResult(0x800706BAu));
    try {
        static_cast<void>(client->OpenConnection());
        FAIL();
    } catch (const HResultError& e) {
        EXPECT_EQ(e.Code(), MakeHResult(0x800706BAu));
    }
    std::u16string reply;
    // No connection is open here, which would otherwise give kStatusInvalidHandle, so the forced
    // failure is applied ahead of that check.
    EXPECT_THROW(static_cast<void>(client->ExecuteCommand(u"Selvo", 0, u"x", reply)), HResultError);
    SetCallFailureForTest(u"NorvikAnalyticsRpcEndpoint", S_OK);
    // Back to the scripted refusal, which shows that the forced failure left nothing behind.
    EXPECT_EQ(client->OpenConnection(), 5);
}

} // namespace
} // namespace Platform::Sorvith
