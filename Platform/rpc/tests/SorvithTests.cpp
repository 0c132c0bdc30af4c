/*
 * Tests the one-shot call that opens an endpoint, runs a single command and closes again, both
 * directly and through the activated statics. The same scripted server is reached in-process or
 * through a socket listener, depending on the test. A status other than zero from the open or the
 * command becomes the result, and the reply is then left empty.
 */
#include "Platform/rpc/RpcSocketServer.h"
#include "Platform/rpc/ScriptedRpcServer.h"
#include "Platform/rpc/Sorvith.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/Activation.h"

#include <gtest/gtest.h>

namespace Platform::Sorvith {
namespace {

using Rpc::CommandScript;
using Rpc::RecordedCall;
using Rpc::ScriptedRpcServer;

constexpr const char* kSysInfo = "NorvikSysInfoRpcEndpoint";

class SorvithTest : public Platform::Testing::PlatformTest {
protected:
    std::int32_t Execute(std::uint32_t command, const std::u16string& message, std::u16string& reply)
    {
        return RpcClient::ExecuteCommandWithEndpoint(u"NorvikSysInfoRpcEndpoint", u"SMBiosService", command, message,
                                                     reply);
    }

    // Not installed by the fixture: each test decides whether the server is reached in-process,
    // over a socket or not at all.
    std::shared_ptr<ScriptedRpcServer> scripted = std::make_shared<ScriptedRpcServer>();
};

TEST_F(SorvithTest, ReplyOnlyWithStatusZero)
{
    Rpc::InstallInProcessServer(scripted);
    scripted->ScriptCommand(kSysInfo, "SMBiosService", 1, "dummy", CommandScript::Reply(R"({"result":"AA=="})"));
    scripted->ScriptCommand(kSysInfo, "SMBiosService", 2, std::nullopt, CommandScript::Status(0x20000005));

    // Old text in the reply must not survive, whether the call succeeds or fails.
    std::u16string reply = u"left over";
    EXPECT_EQ(Execute(1, u"dummy", reply), 0);
    EXPECT_EQ(reply, u"{\"result\":\"AA==\"}");
    EXPECT_EQ(Execute(2, u"{\"type\":9}", reply), 0x20000005);
    EXPECT_EQ(reply, u"");

    // One open, the command and one close per call, with the texts as sent.
    auto calls = scripted->Calls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].kind, RecordedCall::Kind::Open);
    EXPECT_EQ(calls[1].kind, RecordedCall::Kind::Execute);
    EXPECT_EQ(calls[1].module, "SMBiosService");
    EXPECT_EQ(calls[1].command, 1u);
    EXPECT_EQ(calls[1].request, "dummy");
    EXPECT_EQ(calls[2].kind, RecordedCall::Kind::Close);
    // Entries 0 to 2 belong to the first call and 3 is the second open, so 4 is the second
    // command.
    EXPECT_EQ(calls[4].request, "{\"type\":9}");
}

TEST_F(SorvithTest, RefusedOpenIsTheStatus)
{
    Rpc::InstallInProcessServer(scripted);
    scripted->ScriptOpen(kSysInfo, {5, ""});
    std::u16string reply;
    EXPECT_EQ(Execute(1, u"dummy", reply), 5);
    // A refused open ends the call before the command is sent.
    EXPECT_TRUE(scripted->Executes().empty());
}

TEST_F(SorvithTest, NobodyListeningIsServerUnavailable)
{
    std::u16string reply = u"x";
    EXPECT_EQ(Execute(1, u"dummy", reply), Rpc::kStatusServerUnavailable);
    EXPECT_EQ(reply, u"");
}

TEST_F(SorvithTest, CommandTravelsOverTheSocket)
{
    Rpc::RpcSocketServer listener(kSysInfo, scripted);
    ASSERT_TRUE(listener.Start());
    // U+00E9 takes two bytes in UTF-8 but one unit in UTF-16, so the reply shows that text is
    // converted and not widened byte by byte.
    scripted->ScriptCommand(kSysInfo, "SMBiosService", 3, std::nullopt,
                            CommandScript::Reply("{\"result\":\"\u00e9\"}"));
    std::u16string reply;
    EXPECT_EQ(Execute(3, u"{\"type\":1,\"index\":4}", reply), 0);
    EXPECT_EQ(reply, u"{\"result\":\"\u00e9\"}");
    ASSERT_EQ(scripted->Executes().size(), 1u);
    EXPECT_EQ(scripted->Executes()[0].request, "{\"type\":1,\"index\":4}");
    listener.Stop();
}

TEST_F(SorvithTest, ClassIsActivatableByNameWithAgileStatics)
{
    auto statics = WinRT::GetActivationFactory<IRpcClientStatics>(RpcClientClassName);
    EXPECT_EQ(statics->GetRuntimeClassName(), u"Sorvith.RpcClient");
    WinRT::ComPtr<WinRT::IAgileObject> agile;
    // IAgileObject marks an object that may be called from any apartment without marshalling.
    EXPECT_EQ(statics.As(agile), S_OK);

    Rpc::InstallInProcessServer(scripted);
    scripted->ScriptCommand(kSysInfo, "SMBiosService", 4, std::nullopt, CommandScript::Reply("{}"));
    std::u16string reply;
    // Gives the same result as the static method used by the fixture's helper.
    EXPECT_EQ(statics->ExecuteCommandWithEndpoint(u"NorvikSysInfoRpcEndpoint", u"SMBiosService", 4, u"{}", reply), 0);
    EXPECT_EQ(reply, u"{}");
}

} // namespace
} // namespace Platform::Sorvith
