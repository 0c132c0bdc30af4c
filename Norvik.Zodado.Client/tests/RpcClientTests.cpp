/*
 * Exercises the client that carries module commands to a named endpoint, with a scripted server in
 * the test process and captured trace lines. Clients are cached by endpoint name, so repeated
 * lookups give the same object and its open state carries over until a close or a process reset. A
 * client must be opened before it executes a command, and the open may also bring server
 * information. Tests compare statuses with the trace lines they produce, and some count live
 * connections, handle slots and reply blocks to show that they are released.
 */
#include "Norvik.Zodado.Client/logging/ApplicationHelperEventSource.h"
#include "Norvik.Zodado.Client/logging/SystemInformationEventSource.h"
#include "Norvik.Zodado.Client/rpc/RpcClient.h"
#include "Norvik.Zodado.Client/rpc/ServerInfoConverter.h"
#include "Norvik.Zodado.Client/tests/ClientTestSupport.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/rpc/Orvanel.h"
#include "Platform/testsupport/DeepNesting.h"
#include "Platform/testsupport/FreshProcess.h"
#include "Platform/winrt/HResultError.h"
#include "Platform/winrt/PackageIdentity.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace Norvik::Zodado::Client {
namespace {

using Platform::Rpc::CommandScript;
using Platform::Rpc::OpenScript;
using Platform::Tracing::EventLevel;
using Testing::kSysInfo;

// Statuses are written as unsigned hex but compared as signed 32-bit values: S(0xA0000002) is
// -1610612734.
constexpr std::int32_t S(std::uint32_t bits)
{
    return static_cast<std::int32_t>(bits);
}

class RpcClientTests : public Testing::ClientTest {
protected:
    // The script is installed before the open, because the open already talks to the server. A
    // failed open is recorded with EXPECT, since ASSERT cannot be used in a function that returns
    // a value, and the client is still handed back.
    std::shared_ptr<RpcClient> OpenedClient()
    {
        Script();
        auto client = RpcClient::GetClientForEndpoint(kSysInfo);
        EXPECT_EQ(client->OpenConnection(), 0);
        return client;
    }
};

// The cache key is the exact name including its case, so the lower-case spelling gets a client of
// its own. An absent or empty name gives a null pointer, not an exception.
TEST_F(RpcClientTests, OneSharedClientPerExactEndpointName)
{
    EXPECT_EQ(RpcClient::GetClientForEndpoint(std::nullopt), nullptr);
    EXPECT_EQ(RpcClient::GetClientForEndpoint(""), nullptr);
    auto first = RpcClient::GetClientForEndpoint(kSysInfo);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, RpcClient::GetClientForEndpoint(std::string(kSysInfo)));
    EXPECT_NE(first, RpcClient::GetClientForEndpoint("norviksysinforpcendpoint"));
    EXPECT_EQ(first->Endpoint(), kSysInfo);
}

TEST_F(RpcClientTests, EndpointTableChoosesTheProviderAndMakesAllSix)
{
    // The provider count below only holds where no earlier test has touched the process, so the
    // body runs in a fresh one and the ordinary run stops here.
    if (!Platform::Testing::InFreshProcess()) {
        return;
    }
    struct Case {
        const char* endpoint;
        Logging::IZirEventSource* provider;
    };
    const Case cases[] = {
        {"NorvikSysInfoRpcEndpoint", &Logging::SystemInformationEventSource::Log()},
        {"NorvikAppHelperRpcEndpoint", &Logging::ApplicationHelperEventSource::Log()},
        {"NorvikAnalyticsRpcEndpoint", &Logging::SystemInformationEventSource::Log()},
        {"SomeUnknownEndpoint", &Logging::SystemInformationEventSource::Log()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(&RpcClient::GetClientForEndpoint(c.endpoint)->Logger(), c.provider) << c.endpoint;
    }
    // The four endpoints above use just two different providers, yet six exist: the first need for
    // one creates the whole set.
    EXPECT_EQ(Platform::Tracing::CreatedProviders().size(), 6u);
}

// The reset keeps the client object, so pointers held by callers stay valid, but clears its open
// state and its server information.
TEST_F(RpcClientTests, AProcessResetClosesTheCachedClientAndForgetsItsServerInformation)
{
    const auto client = RpcClient::GetClientForEndpoint(kSysInfo);
    Script().ScriptOpen(std::string(kSysInfo), {0, R"({"Version":"2.1.0.5"})"});
    ASSERT_EQ(client->OpenConnection(), 0);
    ASSERT_TRUE(client->RpcServerInfo() && client->RpcServerInfo()->ServerVersion);

    Platform::ResetProcessState();
    // A new server starts with an empty call record. The single Open found in it shows that the
    // client really opened again instead of returning early as if still connected.
    auto next = std::make_shared<Platform::Rpc::ScriptedRpcServer>();
    next->ScriptOpen(std::string(kSysInfo), {0, ""});
    Platform::Rpc::ScopedInProcessServer installed(next);

    EXPECT_EQ(RpcClient::GetClientForEndpoint(kSysInfo), client);
    ASSERT_EQ(client->OpenConnection(), 0);
    const auto calls = next->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, Platform::Rpc::RecordedCall::Kind::Open);
    // An empty answer keeps what the client knew: after a reset, nothing.
    ASSERT_TRUE(client->RpcServerInfo());
    EXPECT_FALSE(client->RpcServerInfo()->ServerVersion);
}

TEST_F(RpcClientTests, NoPackageIdentityMeansNoClient)
{
    // Removing the package identity would disturb other tests in the same process, so this too
    // runs in a fresh one.
    if (!Platform::Testing::InFreshProcess()) {
        return;
    }
    Platform::RemovePackageIdentityForTest();
    // A missing identity throws when the client is requested, unlike a missing endpoint name,
    // which gives null.
    EXPECT_THROW(RpcClient::GetClientForEndpoint(kSysInfo), Platform::HResultError);
}

// The client identifies itself with its package family name, and the call count shows that opening
// sends exactly one call.
TEST_F(RpcClientTests, OpenSendsThePackageFamilyAsClientId)
{
    OpenedClient();
    const auto calls = script->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].endpoint, kSysInfo);
    EXPECT_EQ(calls[0].clientId, Platform::DefaultPackageFamilyName);
    EXPECT_TRUE(Logged("RpcClient.OpenRpcConnection returning with status 0"));
}

TEST_F(RpcClientTests, CommandBeforeOpenIsRefusedAndLogged)
{
    Script();
    auto client = RpcClient::GetClientForEndpoint(kSysInfo);
    // Starts with old text to show that a refused command clears the response instead of leaving
    // the previous one in place.
    std::optional<std::string> response = "stale";
    EXPECT_EQ(client->ExecuteCommand("WMIService", 2, "{}", response), S(0xA0000002));
    EXPECT_EQ(response, std::nullopt);
    EXPECT_EQ(LinesAt(EventLevel::Error),
              std::vector<std::string>{"RpcClient.ExecuteCommand - Tried to send message when connection was closed"});
    // The refusal happens inside the client, so the server sees no command at all.
    EXPECT_EQ(ExecuteCount(), 0u);
}

TEST_F(RpcClientTests, AbsentModuleOrMessageIsRefusedButAnEmptyMessageIsSent)
{
    auto client = OpenedClient();
    struct Case {
        std::optional<std::string_view> module;
        std::optional<std::string_view> message;
        std::int32_t status;
    };
    script->ScriptCommand(std::string(kSysInfo), "M", 1, "", CommandScript::Reply("ok"));
    // The module may be neither absent nor empty, while the message may be empty but not absent.
    // The client is open, so the refusals come from the arguments and not from the connection
    // state. One row of four therefore reaches the server, and the other three each log the same
    // line.
    const Case cases[] = {
        {std::nullopt, "{}", S(0xA0000001)},
        {"", "{}", S(0xA0000001)},
        {"M", std::nullopt, S(0xA0000001)},
        {"M", "", 0},
    };
    for (const auto& c : cases) {
        std::optional<std::string> response;
        EXPECT_EQ(client->ExecuteCommand(c.module, 1, c.message, response), c.status);
    }
    EXPECT_EQ(ExecuteCount(), 1u);
    EXPECT_EQ(LinesAt(EventLevel::Error),
              std::vector<std::string>(3, "RpcClient.ExecuteCommand - serviceProvider or message was null"));
}

TEST_F(RpcClientTests, ServerInformationIsReadFromTheOpen)
{
    struct Case {
        const char* serverInfo;
        bool present;
        std::optional<std::string> version;
    };
    // One unreadable member spoils the whole document: a nested object, a null version or a
    // version of five parts leaves no information at all. Names are case-sensitive, so "version"
    // is passed over and gives information without a version. Plain numbers and booleans are
    // accepted, and the number 2.5 is read as version 2.5.
    const Case cases[] = {
        {R"({"Version":"2.1.0.5"})", true, "2.1.0.5"},
        {R"({"Version":"3.0","Other":{"x":1}})", false, std::nullopt},
        {R"({"version":"2.1.0.5"})", true, std::nullopt},
        {R"({"Version":2.5,"Build":7,"Flag":true})", true, "2.5"},
        {R"(["Version","2.1.0.5"])", false, std::nullopt},
        {"not json", false, std::nullopt},
        {R"({"Version":"2.1.0.5.9"})", false, std::nullopt},
        {R"({"Version":null})", false, std::nullopt},
    };
    for (const auto& c : cases) {
        Script().ScriptOpen(std::string(kSysInfo), OpenScript{0, c.serverInfo});
        auto client = RpcClient::GetClientForEndpoint(kSysInfo);
        // Cleared after the client is fetched, so the error count below covers the open alone.
        trace.Clear();
        std::optional<ServerInfo> info;
        // Server information that cannot be read is logged as an error but does not fail the open,
        // so the status is 0 in every row.
        EXPECT_EQ(client->OpenConnection(info), 0) << c.serverInfo;
        EXPECT_EQ(info.has_value(), c.present) << c.serverInfo;
        if (info) {
            EXPECT_EQ(info->ServerVersion ? std::optional(info->ServerVersion->ToString()) : std::nullopt, c.version)
                << c.serverInfo;
        }
        const auto errors = LinesAt(EventLevel::Error);
        if (c.present) {
            EXPECT_TRUE(errors.empty()) << c.serverInfo;
        } else {
            ASSERT_EQ(errors.size(), 1u) << c.serverInfo;
            EXPECT_EQ(errors[0].rfind("Deserializing ServerInfo json failed with message: ", 0), 0u) << errors[0];
        }
        EXPECT_TRUE(Logged("RpcClient.OpenRpcConnection returning with status 0"));
        // The next row gets the same cached client. Left open, it would return at once and never
        // read that row's server information.
        client->CloseConnection();
    }
}

TEST_F(RpcClientTests, ServerInformationNestedTooDeeplyIsRefusedBeforeItIsRead)
{
    // The version is valid and the deep value sits in a member nobody asks for, yet the document
    // must still be refused. Refusal has to be an ordinary exception, because running out of stack
    // could not be caught.
    const std::string deep = Platform::Testing::NestedJsonObjects(Platform::Testing::kStackBreakingJsonNesting);
    EXPECT_THROW(ServerInfoConverter::Deserialize(R"({"Version":"2.1.0.5","x":)" + deep + "}"), std::exception);
}

TEST_F(RpcClientTests, EmptyServerInformationKeepsThePreviousOne)
{
    Script().ScriptOpen(std::string(kSysInfo), OpenScript{0, R"({"Version":"2.1.0.5"})"});
    auto client = RpcClient::GetClientForEndpoint(kSysInfo);
    ASSERT_EQ(client->OpenConnection(), 0);
    // Closing makes the second open reach the server, and it does not discard the server
    // information already read.
    client->CloseConnection();
    script->ScriptOpen(std::string(kSysInfo), OpenScript{0, ""});
    ASSERT_EQ(client->OpenConnection(), 0);
    ASSERT_TRUE(client->RpcServerInfo() && client->RpcServerInfo()->ServerVersion);
    EXPECT_EQ(client->RpcServerInfo()->ServerVersion->ToString(), "2.1.0.5");
}

// An open client answers 0 without a second call to the server and without the usual status line
// in the trace.
TEST_F(RpcClientTests, SecondOpenReturnsAtOnceWithoutLogging)
{
    auto client = OpenedClient();
    trace.Clear();
    EXPECT_EQ(client->OpenConnection(), 0);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(script->Calls().size(), 1u);
}

TEST_F(RpcClientTests, FailedOpenIsLoggedLeavesTheClientClosedAndIsRetried)
{
    Script().ScriptOpen(std::string(kSysInfo), OpenScript{5, ""});
    auto client = RpcClient::GetClientForEndpoint(kSysInfo);
    EXPECT_EQ(client->OpenConnection(), 5);
    // Even a failed open is reported at the informational level, so looking only at errors would
    // miss it.
    EXPECT_EQ(LinesAt(EventLevel::Informational),
              std::vector<std::string>{"RpcClient.OpenRpcConnection returning with status 5"});
    // The failed open leaves no half-open state behind: a command gets the same status as on a
    // client that was never opened.
    std::optional<std::string> response;
    EXPECT_EQ(client->ExecuteCommand("WMIService", 2, "{}", response), S(0xA0000002));

    script->ScriptOpen(std::string(kSysInfo), OpenScript{0, ""});
    EXPECT_EQ(client->OpenConnection(), 0);
    // No command is scripted, so this status is the server's own answer and proves that the retry
    // produced a working connection.
    EXPECT_EQ(client->ExecuteCommand("WMIService", 2, "{}", response), S(0x20000001));
}

TEST_F(RpcClientTests, CommandStatusesAreLoggedAsSignedDecimals)
{
    auto client = OpenedClient();
    struct Case {
        std::uint32_t status;
        const char* line;
    };
    // The log prints the signed value. 0x60000003 has its top bit clear and stays positive as
    // 1610612739, while 0xA0000004 has it set and prints as -1610612732.
    const Case cases[] = {
        {0x60000003u, "NativeMethods.RpcExecuteCommand returned with status 1610612739"},
        {0xA0000004u, "NativeMethods.RpcExecuteCommand returned with status -1610612732"},
        {5u, "NativeMethods.RpcExecuteCommand returned with status 5"},
    };
    for (const auto& c : cases) {
        // This entry names no request text, and it answers the "{}" sent below.
        script->ScriptCommand(std::string(kSysInfo), "M", 1, std::nullopt, CommandScript::Status(S(c.status)));
        trace.Clear();
        std::optional<std::string> response;
        EXPECT_EQ(client->ExecuteCommand("M", 1, "{}", response), S(c.status));
        EXPECT_EQ(response, std::nullopt);
        EXPECT_EQ(LinesAt(EventLevel::Error), std::vector<std::string>{c.line});
    }
}

TEST_F(RpcClientTests, ReplyTextComesBackExactlyAndProgressReachesTheCallbackInOrder)
{
    auto client = OpenedClient();
    // The literal is split after \x9F because a hex escape takes every hex digit that follows, and
    // the next letter, e, is one. The text holds UTF-8 sequences of two, three and four bytes, so
    // damage from a conversion on the way would show.
    const std::string reply = "{\"result\":\"Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93 \xF0\x9F\x94\x8B\"}";
    script->ScriptCommand(std::string(kSysInfo), "WMIService", 256, R"({"q":1})",
                          CommandScript::Reply(reply).WithProgress({"first", "zweite \xC3\xBC"}));
    std::vector<std::string> progress;
    std::optional<std::string> response;
    EXPECT_EQ(client->ExecuteCommand(
                  "WMIService", 256, R"({"q":1})", [&progress](const std::string& text) { progress.push_back(text); },
                  response),
              0);
    EXPECT_EQ(response, reply);
    EXPECT_EQ(progress, (std::vector<std::string>{"first", "zweite \xC3\xBC"}));
    // The reply arrives in a block that the client must free once it has copied the text, so none
    // may be left after the call.
    EXPECT_EQ(Platform::Orvanel::LiveReplyBlocks(), 0u);
    EXPECT_TRUE(Logged("Calling NativeMethods.RpcExecuteCommand"));
    EXPECT_TRUE(Logged("NativeMethods.RpcExecuteCommand returned"));
}

// An exception from the progress callback is caught and logged by the client. The command carries
// on, and the caller still gets status 0 and the full reply.
TEST_F(RpcClientTests, FailingCallbackIsLoggedAndDoesNotChangeTheStatus)
{
    auto client = OpenedClient();
    script->ScriptCommand(std::string(kSysInfo), "M", 1, std::nullopt,
                          CommandScript::Reply("done").WithProgress({"tick"}));
    std::optional<std::string> response;
    EXPECT_EQ(client->ExecuteCommand(
                  "M", 1, "{}", [](const std::string&) { throw std::runtime_error("boom"); }, response),
              0);
    EXPECT_EQ(response, "done");
    EXPECT_TRUE(Logged("Supplied callback threw exception: boom"));
}

TEST_F(RpcClientTests, ResultSlotAllocationFailureIsOutOfMemory)
{
    auto client = OpenedClient();
    // The fault is switched on only after the open, because opening needs handle slots as well, as
    // the second client below shows.
    Platform::Orvanel::SetHandleSlotAllocationFault(true);
    std::optional<std::string> response;
    // During a command the failed allocation becomes a status, whereas during an open it is thrown
    // as bad_alloc.
    EXPECT_EQ(client->ExecuteCommand("M", 1, "{}", response), S(0xA0000003));
    EXPECT_TRUE(Logged("Client failed to allocate unmanaged memory"));
    EXPECT_EQ(ExecuteCount(), 0u);

    // Handle slots of a fresh client cannot be made either: that reaches the caller.
    auto other = RpcClient::GetClientForEndpoint("NorvikNetworkRpcEndpoint");
    EXPECT_THROW(other->OpenConnection(), std::bad_alloc);
    // The fault stays on until it is cleared, and later opens and commands need their slots.
    Platform::Orvanel::SetHandleSlotAllocationFault(false);
}

TEST_F(RpcClientTests, CloseReleasesEverythingAndTheNextOpenOpensAgain)
{
    Script();
    auto client = RpcClient::GetClientForEndpoint(kSysInfo);
    // Closing a client that is not open succeeds too and still writes its status line.
    EXPECT_EQ(client->CloseConnection(), 0);
    EXPECT_TRUE(Logged("RpcClient.CloseRpcConnection returning with status 0"));

    ASSERT_EQ(client->OpenConnection(), 0);
    // The counts show that the close gives back both the connection and the handle slots, not just
    // the client's own flag.
    EXPECT_EQ(Platform::Orvanel::LiveConnections(), 1u);
    EXPECT_EQ(client->CloseConnection(), 0);
    EXPECT_EQ(Platform::Orvanel::LiveConnections(), 0u);
    EXPECT_EQ(Platform::Orvanel::LiveHandleSlots(), 0u);
    std::optional<std::string> response;
    EXPECT_EQ(client->ExecuteCommand("M", 1, "{}", response), S(0xA0000002));
    EXPECT_EQ(client->OpenConnection(), 0);
    // This is the server's status for an unscripted command, not the client's closed status, so
    // the second open really connected.
    EXPECT_EQ(client->ExecuteCommand("M", 1, "{}", response), S(0x20000001));
}

TEST_F(RpcClientTests, AsyncCommandRunsOnAWorkerWithoutBlockingTheCaller)
{
    auto client = OpenedClient();
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    std::thread::id ranOn;
    // The hook holds the command inside the server until the test sets release. The same mutex
    // guards release and ranOn, which both threads use.
    script->ScriptCommand(std::string(kSysInfo), "M", 7, std::nullopt,
                          CommandScript::Reply(R"({"result":1})").WhileRunning([&] {
                              std::unique_lock lock(mutex);
                              ranOn = std::this_thread::get_id();
                              cv.wait(lock, [&] { return release; });
                          }));
    auto task = client->ExecuteCommandAsync("M", 7, std::string("{}"));
    // This cannot race with a fast worker, since the command is unable to finish before release is
    // set.
    EXPECT_FALSE(task.is_ready());
    {
        // If the worker has not begun waiting yet, the notification is lost, but the wait checks
        // release first and goes straight on.
        std::lock_guard lock(mutex);
        release = true;
    }
    cv.notify_all();
    // Waiting for the result also guarantees that the worker has finished with the locals captured
    // by reference, and that ranOn can be read without the lock.
    const RpcClientResult result = task.get();
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.Message, R"({"result":1})");
    EXPECT_NE(ranOn, std::this_thread::get_id());

    // A refused argument arrives as a status inside the result; the task itself does not throw.
    const RpcClientResult refused = client->ExecuteCommandAsync("M", 7, std::nullopt).get();
    EXPECT_EQ(refused.Status, S(0xA0000001));
    EXPECT_EQ(refused.Message, std::nullopt);
}

} // namespace
} // namespace Norvik::Zodado::Client
