/*
 * Runs AmporaHelper against a scripted RPC layer in place of a live service. A test first scripts
 * a reply or status for a command number, then calls the helper and takes the outcome from the
 * returned task. After that it checks the payload sent, the warnings logged or the connections
 * opened. Recorded requests pile up within a test, so some checks depend on the order of the calls
 * before them.
 */
#include "Norvik.Zodado.Client/ampora/AmporaHelper.h"
#include "Norvik.Zodado.Client/smbios/SMBiosHelper.h"
#include "Norvik.Zodado.Client/tests/KrelTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace Norvik::Zodado::Client::SDKs::AmporaSDK {
namespace {

using Platform::Rpc::CommandScript;
using Platform::Tracing::EventLevel;
using Testing::ClientFailure;
using Testing::kSysInfo;

constexpr std::string_view kApplicationHelper = "Norvik-Zodado-ApplicationHelper";

class AmporaHelperTests : public Testing::KrelScriptedTest {
protected:
    // Tests that call one command repeatedly script it again before each call, so that every call
    // meets its own reply.
    void Reply(std::uint32_t command, std::string reply)
    {
        Script().ScriptCommand(std::string(kSysInfo), "AmporaService", command, std::nullopt,
                               CommandScript::Reply(std::move(reply)));
    }
};

TEST_F(AmporaHelperTests, TextCommandsSendTheJsonStringOfBraces)
{
    struct Case {
        std::function<::Platform::Task<std::string>()> call;
        std::uint32_t command;
    };
    const Case cases[] = {
        {AmporaHelper::GetOpst, 1},          {AmporaHelper::EnableOpst, 2},
        {AmporaHelper::DisableOpst, 3},      {AmporaHelper::GetIfSystemSupportsOled, 4},
        {AmporaHelper::EnableEd, 5},         {AmporaHelper::DisableEd, 6},
        {AmporaHelper::GetOledFromRegistry, 7}, {AmporaHelper::GetIfSystemSupportsOpst, 8},
    };
    for (const auto& c : cases) {
        Reply(c.command, R"({"result":"true"})");
        EXPECT_EQ(c.call().get(), "true") << c.command;
        // The payload is four characters, a JSON string holding two braces, and not an empty
        // object. Comparing with a one-element vector also proves that the command was sent once.
        EXPECT_EQ(Sent(c.command, "AmporaService"), std::vector<std::string>{"\"{}\""}) << c.command;
    }
}

TEST_F(AmporaHelperTests, ResultReadsAsText)
{
    struct Case {
        const char* reply;
        const char* text;
    };
    // A missing, null or empty result reads as "0". The number 1 becomes "1", and the boolean true
    // becomes "True" with a capital.
    const Case cases[] = {
        {R"({"result":"1"})", "1"},   {R"({"result":1})", "1"},       {R"({"result":""})", "0"},
        {R"({"other":1})", "0"},      {R"({"result":null})", "0"},    {R"({"result":true})", "True"},
    };
    for (const auto& c : cases) {
        Reply(7, c.reply);
        EXPECT_EQ(AmporaHelper::GetOledFromRegistry().get(), c.text) << c.reply;
    }
    Reply(7, "[1]");
    // The call stands outside EXPECT_THROW because the error for a reply that is no object must
    // come out of get(), not out of the call. It leaves no log line either.
    auto notObject = AmporaHelper::GetOledFromRegistry();
    EXPECT_THROW(notObject.get(), std::exception);
    EXPECT_TRUE(Lines(kApplicationHelper).empty());
}

TEST_F(AmporaHelperTests, ServiceStatusFailsWithTheModuleText)
{
    AnswerStatus(7, 0x20000004, "AmporaService");
    auto task = AmporaHelper::GetOledFromRegistry();
    const auto e = ClientFailure(task);
    EXPECT_EQ(e.HResult(), 0x20000004);
    EXPECT_EQ(e.Message(), "OLED_REGISTRY_ERROR");
    EXPECT_EQ(LinesAt(EventLevel::Warning, kApplicationHelper),
              std::vector<std::string>{"UtilHelper.GetOledFromRegistry - OLED_REGISTRY_ERROR"});

    // A status without a text of its own falls back to the general message.
    AnswerStatus(9, 0x20000009, "AmporaService");
    auto unknown = AmporaHelper::SetElp(true);
    EXPECT_EQ(ClientFailure(unknown).Message(), "Unknown application error code");
}

TEST_F(AmporaHelperTests, UnreachableServiceIsAFailureNotAResult)
{
    MakeServiceUnreachable();
    // These four share one signature, so the braced list deduces a single pointer type. SetElp
    // takes a flag and is called apart; it also differs in logging a warning when the connection
    // fails, where these log none.
    for (auto call : {AmporaHelper::EnableEd, AmporaHelper::DisableEd, AmporaHelper::GetIfSystemSupportsOled,
                      AmporaHelper::GetOledFromRegistry}) {
        auto task = call();
        const auto e = ClientFailure(task);
        EXPECT_EQ(e.HResult(), 1722);
        EXPECT_EQ(e.Message(), "failed to connect with result: 1722");
    }
    EXPECT_TRUE(LinesAt(EventLevel::Warning, kApplicationHelper).empty());

    auto elp = AmporaHelper::SetElp(true);
    const auto e = ClientFailure(elp);
    EXPECT_EQ(e.HResult(), 1722);
    EXPECT_EQ(e.Message(), "failed to connect with result: 1722");
    EXPECT_EQ(LinesAt(EventLevel::Warning, kApplicationHelper),
              std::vector<std::string>{"UtilHelper.SetElp - failed to connect with result: 1722"});
    // The failure comes at connecting, so no command was executed.
    EXPECT_EQ(ExecuteCount(), 0u);
}

TEST_F(AmporaHelperTests, ElpSendsItsFlagAndReadsTrueInAnyCase)
{
    struct Case {
        const char* reply;
        bool yes;
    };
    const Case cases[] = {{R"({"result":true})", true}, {R"({"result":"TRUE"})", true}, {R"({"result":"yes"})", false},
                          {R"({"result":""})", false},  {R"({})", false}};
    for (const auto& c : cases) {
        Reply(9, c.reply);
        EXPECT_EQ(AmporaHelper::SetElp(false).get(), c.yes) << c.reply;
    }
    Reply(9, R"({"result":true})");
    AmporaHelper::SetElp(true).get();
    // Sent holds all six requests of command 9: five with false from the loop, then one with true.
    // That is why the front and the back differ.
    const auto sent = Sent(9, "AmporaService");
    EXPECT_EQ(sent.front(), R"({"BValue":false})");
    // 1 + 8 + 1 + 5 + 1 = 16 characters, so the payload has neither blanks nor a trailing null.
    EXPECT_EQ(sent.front().size(), 16u);
    EXPECT_EQ(sent.back(), R"({"BValue":true})");
}

TEST_F(AmporaHelperTests, ClosingReopensForEveryClientOfTheEndpoint)
{
    Reply(4, R"({"result":"true"})");
    ASSERT_EQ(AmporaHelper::GetIfSystemSupportsOled().get(), "true");
    // Disposing a new helper closes the connection that the earlier static call opened, as the two
    // share the endpoint.
    AmporaHelper().Dispose();
    Script().ScriptCommand(std::string(kSysInfo), "SMBiosService", 3, std::nullopt,
                           CommandScript::Reply(R"({"result":{"instance":1,"1":"Norvik"}})"));
    EXPECT_EQ(SmbiosSDK::SMBiosHelper::ReadString(1, 4).get().front(), "Norvik");
    std::size_t opens = 0;
    for (const auto& call : Script().Calls()) {
        opens += call.kind == Platform::Rpc::RecordedCall::Kind::Open;
    }
    // One open for the first call and one for the SMBIOS read after the close. Without the close
    // the second client would have reused the first connection and the count would be 1.
    EXPECT_EQ(opens, 2u);
}

} // namespace
} // namespace Norvik::Zodado::Client::SDKs::AmporaSDK
