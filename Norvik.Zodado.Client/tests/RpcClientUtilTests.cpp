/*
 * Checks the layer that turns command replies into typed values or into client exceptions. The
 * runner opens the client, executes the command and, on status 0, passes the reply to the JSON
 * reader, which takes one named member and converts it. A failed open, a failing status or an
 * unreadable reply becomes a ZirClientException that surfaces when the task's result is fetched.
 * UtilHelper supplies the error texts and logs under the name of the calling operation, so tests
 * compare message, result code and trace line. The reader is also called directly with handwritten
 * replies, without a server.
 */
#include "Norvik.Zodado.Client/logging/SystemInformationEventSource.h"
#include "Norvik.Zodado.Client/rpc/ArgumentNullError.h"
#include "Norvik.Zodado.Client/rpc/ErrorParser.h"
#include "Norvik.Zodado.Client/rpc/JsonUtils.h"
#include "Norvik.Zodado.Client/rpc/RpcClientUtil.h"
#include "Norvik.Zodado.Client/rpc/UtilHelper.h"
#include "Norvik.Zodado.Client/tests/ClientTestSupport.h"
#include "Platform/json/JsonParse.h"
#include "Platform/testsupport/DeepNesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace Norvik::Zodado::Client::Utils {
namespace {

using Exceptions::ZirClientException;
using Platform::Rpc::CommandScript;
using Platform::Rpc::OpenScript;
using Testing::ClientFailure;
using Testing::kSysInfo;

// Lets tables hold statuses in unsigned hex while HResult is compared as a signed value:
// S(0xA0000001) is -1610612735.
constexpr std::int32_t S(std::uint32_t bits)
{
    return static_cast<std::int32_t>(bits);
}

const Error::ErrorTable& ModuleTable()
{
    // The keys are full status codes built from small module codes: 1 becomes 0x20000001 and 4
    // becomes 0x20000004. The {0} is filled in when the text is looked up with arguments.
    static const Error::ErrorTable table{
        {Error::ErrorParser::ServiceApplicationErrorCode(1), "function is not supported"},
        {Error::ErrorParser::ServiceApplicationErrorCode(4), "request type {0} is unknown"},
    };
    return table;
}

Logging::IZirEventSource* Log()
{
    return &Logging::SystemInformationEventSource::Log();
}

// What reading a reply gave: the value as text, or "fail: <message> | <inner message>".
template <class T>
std::string Read(const std::string& reply, std::function<std::string(const T&)> show)
{
    try {
        // The status is fixed at 0, so a failure can only come from reading the reply. "Reader"
        // stands in for the calling operation and turns up in the trace as "UtilHelper.Reader".
        return show(JsonUtils::GetResultFromResponse<T>(Log(), "Reader", RpcClientResult{0, reply}, "result"));
    } catch (const ZirClientException& e) {
        return "fail: " + e.Message() + " | " + Testing::InnerMessage(e);
    }
}

std::string ShowText(const std::optional<std::string>& text)
{
    // The quotes keep an absent value apart from a string that is empty or spells null.
    return text ? "'" + *text + "'" : "null";
}

template <class N>
std::string ShowNumber(const N& n)
{
    // std::to_string prints a float with six decimals, which is why 0.5 is expected as 0.500000.
    return std::to_string(n);
}

class RpcClientUtilTests : public Testing::ClientTest {};

TEST_F(RpcClientUtilTests, ReplyMemberIsConvertedToTheAskedType)
{
    struct Case {
        std::string reply;
        std::function<std::string(const std::string&)> read;
        std::string expected; // a "fail: " prefix matches the start only
    };
    // Each reader fixes the target type, so the same reply can be listed under several types with
    // different outcomes, such as true read as a bool and as the text True.
    const auto asBool = [](const std::string& r) { return Read<bool>(r, [](bool b) { return b ? "true" : "false"; }); };
    const auto asText = [](const std::string& r) { return Read<std::optional<std::string>>(r, ShowText); };
    const auto asInt = [](const std::string& r) { return Read<std::int32_t>(r, ShowNumber<std::int32_t>); };
    const auto asByte = [](const std::string& r) {
        return Read<std::uint8_t>(r, [](std::uint8_t b) { return std::to_string(b); });
    };
    const auto asJson = [](const std::string& r) {
        return Read<nlohmann::json>(r, [](const nlohmann::json& j) { return j.dump(); });
    };
    const auto asFloat = [](const std::string& r) { return Read<float>(r, ShowNumber<float>); };
    const std::string deep = Platform::Testing::NestedJsonArrays(Platform::Testing::kStackBreakingJsonNesting);
    // The object around the value adds one level, so this reply sits exactly at the nesting limit
    // and must still be read.
    const std::string deepest = Platform::Testing::NestedJsonArrays(Platform::MaxJsonNesting - 1);
    // A missing member gives the type's default, so "Result" with a capital reads as 0, but an
    // explicit null fails for a type that cannot hold it. Numbers and strings convert into each
    // other, with blanks around a number ignored. A value out of range fails instead of wrapping:
    // 300 would otherwise become the byte 44, and 2147483648 is one above the largest 32-bit
    // integer. A trailing comment is tolerated, other trailing text is not.
    const Case cases[] = {
        {R"({"result":true})", asBool, "true"},
        {R"({"result":true})", asText, "'True'"},
        {R"({"result":"5"})", asInt, "5"},
        {R"({"result":" -12 "})", asInt, "-12"},
        {R"({"result":"five"})", asInt, "fail: unable to deserialize result object | could not convert"},
        {R"({"Result":7})", asInt, "0"},
        {R"({"other":1})", asText, "null"},
        {R"({"result":null})", asText, "null"},
        {R"({"result":null})", asInt, "fail: unable to deserialize result object"},
        {R"({"result":2.5})", asText, "'2.5'"},
        {R"({"result":"false"})", asBool, "false"},
        {R"({"result":300})", asByte, "fail: unable to deserialize result object | value 300 is out of range"},
        {R"({"result":-1})", asByte, "fail: unable to deserialize result object"},
        {R"({"result":2147483648})", asInt, "fail: unable to deserialize result object"},
        {R"({"result":1e10})", asInt, "fail: unable to deserialize result object | value 10000000000.0 is out of range"},
        // A double that no float holds: casting it is undefined.
        {R"({"result":1e300})", asFloat, "fail: unable to deserialize result object | value 1e+300 is out of range"},
        {R"({"result":"-1e300"})", asFloat, "fail: unable to deserialize result object"},
        {R"({"result":0.5})", asFloat, "0.500000"},
        {R"({"result":{"returnCode":0}})", asJson, R"({"returnCode":0})"},
        {R"({"result":[1,2]})", asText, "fail: unable to deserialize result object"},
        {R"({"result":3} // trailing note)", asInt, "3"},
        {R"({"result":3} x)", asInt, "fail: unable to deserialize result object"},
        {"", asInt, "fail: result message is empty | "},
        {"[1,2]", asInt, "fail: unable to deserialize result object | the reply is a JSON array, not an object"},
        {"not json", asInt, "fail: unable to deserialize result object"},
        // Refused before the value is copied or printed, both of which recurse.
        {R"({"result":)" + deep + "}", asJson, "fail: unable to deserialize result object | [json.exception.parse_error"},
        {R"({"result":)" + deep + "}", asText, "fail: unable to deserialize result object"},
        {R"({"result":1,"x":)" + deep + "}", asInt, "fail: unable to deserialize result object"},
        {R"({"result":)" + deepest + "}", asJson, deepest},
    };
    for (const auto& c : cases) {
        const std::string got = c.read(c.reply);
        // Failures are compared by their beginning, because the rest can be detail worded by the
        // JSON library. The output below is cut short since some replies are enormous.
        if (c.expected.rfind("fail: ", 0) == 0) {
            EXPECT_EQ(got.rfind(c.expected, 0), 0u) << c.reply.substr(0, 60) << " -> " << got.substr(0, 200);
        } else {
            EXPECT_EQ(got, c.expected) << c.reply.substr(0, 60);
        }
    }
}

TEST_F(RpcClientUtilTests, ReaderFailuresAreLoggedAsWarningsUnderTheCaller)
{
    // Each failed read logs one warning with the outer message only; the inner cause stays in the
    // exception.
    Read<std::int32_t>("", ShowNumber<std::int32_t>);
    Read<std::int32_t>("[]", ShowNumber<std::int32_t>);
    EXPECT_EQ(LinesAt(Platform::Tracing::EventLevel::Warning),
              (std::vector<std::string>{"UtilHelper.Reader - result message is empty",
                                        "UtilHelper.Reader - unable to deserialize result object"}));
}

TEST_F(RpcClientUtilTests, UtilHelperNeedsASourceAndATable)
{
    try {
        UtilHelper helper(nullptr, &ModuleTable());
        FAIL() << "made a helper without a source";
    } catch (const ZirClientException& e) {
        // The message names the missing argument, and the inner exception tells a null argument
        // from other failures.
        EXPECT_NE(e.Message().find("inEventSource"), std::string::npos);
        EXPECT_TRUE(Testing::InnerIs<ArgumentNullError>(e));
    }
    EXPECT_THROW(UtilHelper(Log(), nullptr), ZirClientException);
    // A rejected constructor logs nothing, not even in the second case, where a usable source was
    // supplied.
    EXPECT_TRUE(Lines().empty());
}

TEST_F(RpcClientUtilTests, GenerateExceptionLogsAtItsLevelOnly)
{
    const UtilHelper helper(Log(), &ModuleTable());
    struct Case {
        EventLevel level;
        std::size_t expectedEvents;
        int id;
    };
    // Just three levels write an event, each with its own id. The other three still produce the
    // exception but leave no trace, so their id of 0 is never compared.
    const Case cases[] = {{EventLevel::Error, 1, 3},   {EventLevel::Warning, 1, 2}, {EventLevel::Informational, 1, 1},
                          {EventLevel::Verbose, 0, 0}, {EventLevel::Critical, 0, 0}, {EventLevel::LogAlways, 0, 0}};
    for (const auto& c : cases) {
        trace.Clear();
        const ZirClientException e = helper.GenerateException("Op", "text", nullptr, 0, c.level);
        EXPECT_EQ(e.Message(), "text");
        const auto events = trace.EventsOf(Testing::kSystemInformationProvider);
        ASSERT_EQ(events.size(), c.expectedEvents);
        if (!events.empty()) {
            EXPECT_EQ(events[0].id, c.id);
            EXPECT_EQ(events[0].Message(), "UtilHelper.Op - text");
        }
    }
}

TEST_F(RpcClientUtilTests, ExceptionsCarryTheStatusOrTheInnerFailure)
{
    const auto inner = std::make_exception_ptr(std::runtime_error("cause"));
    // With a status code given, the code becomes the result code, the empty message is replaced by
    // the text for that code, and the inner exception is dropped.
    const ZirClientException withCode = UtilHelper::GenerateExceptionStatic("Op", "", inner, 0x60000002, EventLevel::Error);
    EXPECT_EQ(withCode.HResult(), 0x60000002);
    EXPECT_EQ(withCode.Message(), "Unable to connect to Server");
    EXPECT_FALSE(withCode.InnerException());

    // A code of 0 counts as no code: the result code is the default one and the inner exception is
    // kept as the cause.
    const ZirClientException withInner = UtilHelper::GenerateExceptionStatic("Op", "m", inner, 0, EventLevel::Error);
    EXPECT_EQ(withInner.HResult(), ZirClientException::DefaultResultCode);
    EXPECT_EQ(Testing::InnerMessage(withInner), "cause");

    const UtilHelper helper(Log(), &ModuleTable());
    // Without arguments the placeholder stays in the text as it is.
    EXPECT_EQ(helper.GetErrorText(0x20000004), "request type {0} is unknown");
    EXPECT_EQ(helper.GetErrorText(0x20000004, {"9"}), "request type 9 is unknown");
    // This lookup covers only the module's own table, so a connection code gives nothing here
    // although the exception above found a text for it.
    EXPECT_EQ(helper.GetErrorText(0x60000002), std::nullopt);
}

TEST_F(RpcClientUtilTests, RunnerReturnsTheConvertedResult)
{
    Script().ScriptCommand(std::string(kSysInfo), "WMIService", 16, R"({"a":1})",
                           CommandScript::Reply(R"({"result":42,"other":"x"})"));
    const UtilHelper helper(Log(), &ModuleTable());
    auto client = RpcClient::GetClientForEndpoint(kSysInfo);
    // The test never opens the client, because the runner does that itself before sending. Only
    // "result" is converted; the other member of the reply is ignored.
    auto task = RpcClientUtil::RunCustomCapabilityCommandAsync<std::int32_t>(client, &helper, Log(), "WMIService",
                                                                              R"({"a":1})", 16);
    EXPECT_EQ(task.get(), 42);
    ASSERT_EQ(ExecuteCount(), 1u);
    EXPECT_EQ(script->Executes()[0].request, R"({"a":1})");
}

TEST_F(RpcClientUtilTests, CommandStatusesBecomeClientExceptions)
{
    struct Case {
        std::uint32_t status;
        const char* message;
        const char* warning;
    };
    // The text depends on the kind of status: 0x20000001 is found in the module's table, 5 gets a
    // general system text, and 0xA0000001 falls back to the unknown text. For 0x60000002 the
    // exception carries a message, but the warning ends after the dash, so the log line alone does
    // not give the reason.
    const Case cases[] = {
        {0x60000002u, "Unable to connect to Server", "UtilHelper.RunCustomCapabilityCommandAsync - "},
        {5u, "System Error: Refer to MSDN", "UtilHelper.RunCustomCapabilityCommandAsync - System Error: Refer to MSDN"},
        {0x20000001u, "function is not supported",
         "UtilHelper.RunCustomCapabilityCommandAsync - function is not supported"},
        {0x60000006u, "The specified service module failed to load",
         "UtilHelper.RunCustomCapabilityCommandAsync - The specified service module failed to load"},
        {0xA0000001u, "Unknown application error code",
         "UtilHelper.RunCustomCapabilityCommandAsync - Unknown application error code"},
    };
    const UtilHelper helper(Log(), &ModuleTable());
    auto client = RpcClient::GetClientForEndpoint(kSysInfo);
    for (const auto& c : cases) {
        Script().ScriptCommand(std::string(kSysInfo), "M", 3, std::nullopt, CommandScript::Status(S(c.status)));
        trace.Clear();
        auto task = RpcClientUtil::RunCustomCapabilityCommandAsync<std::int32_t>(client, &helper, Log(), "M", "{}", 3);
        // The call that starts the command does not throw; the failure is taken out of the task.
        const ZirClientException e = ClientFailure(task);
        EXPECT_EQ(e.HResult(), S(c.status));
        EXPECT_EQ(e.Message(), c.message);
        EXPECT_EQ(LinesAt(EventLevel::Warning), std::vector<std::string>{c.warning});
    }
}

TEST_F(RpcClientUtilTests, FailedOpenSendsNothingAndFailsWithTheOpenStatus)
{
    // The same 5 returned by a command would read as a system error. Coming from the open, it
    // keeps its value as the result code but is worded as a failed connection, and the command is
    // never sent.
    Script().ScriptOpen(std::string(kSysInfo), OpenScript{5, ""});
    const UtilHelper helper(Log(), &ModuleTable());
    auto task = RpcClientUtil::RunCustomCapabilityCommandAsync<std::int32_t>(
        RpcClient::GetClientForEndpoint(kSysInfo), &helper, Log(), "M", "{}", 3);
    const ZirClientException e = ClientFailure(task);
    EXPECT_EQ(e.HResult(), 5);
    EXPECT_EQ(e.Message(), "Unable to connect to Server");
    EXPECT_TRUE(Logged("UtilHelper.RunCustomCapabilityCommandAsync - "));
    EXPECT_EQ(ExecuteCount(), 0u);
}

TEST_F(RpcClientUtilTests, AbsentClientOrHelperFailsThroughTheTaskWithoutLogging)
{
    const UtilHelper helper(Log(), &ModuleTable());
    // Even a null client is reported through the task, so callers have one place to handle
    // failures. The message names the parameter in quotes.
    auto noClient = RpcClientUtil::RunCustomCapabilityCommandAsync<std::int32_t>(nullptr, &helper, Log(), "M", "{}", 3);
    const ZirClientException e = ClientFailure(noClient);
    EXPECT_NE(e.Message().find("'client'"), std::string::npos);
    EXPECT_TRUE(Testing::InnerIs<ArgumentNullError>(e));

    auto noHelper = RpcClientUtil::RunCustomCapabilityCommandAsync<std::int32_t>(
        RpcClient::GetClientForEndpoint(kSysInfo), nullptr, Log(), "M", "{}", 3);
    EXPECT_NE(ClientFailure(noHelper).Message().find("'utilHelper'"), std::string::npos);
    // Neither failure writes a trace line, although a source was passed in both times.
    EXPECT_TRUE(Lines().empty());
}

TEST_F(RpcClientUtilTests, EmptyReplyFailsAsEmptyResult)
{
    // The command succeeds with status 0 here, so the failure comes from the reader finding no
    // text to convert. It is logged under the runner's name because the runner passes its own name
    // on to the reader.
    Script().ScriptCommand(std::string(kSysInfo), "M", 3, std::nullopt, CommandScript::Reply(""));
    const UtilHelper helper(Log(), &ModuleTable());
    auto task = RpcClientUtil::RunCustomCapabilityCommandAsync<std::int32_t>(
        RpcClient::GetClientForEndpoint(kSysInfo), &helper, Log(), "M", "{}", 3);
    EXPECT_EQ(ClientFailure(task).Message(), "result message is empty");
    EXPECT_TRUE(Logged("UtilHelper.RunCustomCapabilityCommandAsync - result message is empty"));
}

} // namespace
} // namespace Norvik::Zodado::Client::Utils
