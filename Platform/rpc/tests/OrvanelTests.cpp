/*
 * Drives the connection, command, handle slot and reply block functions against a scripted server
 * running in the same process. The fixture gives each of its tests a fresh server and installs it;
 * a test scripts answers, opens a connection, runs commands and then compares statuses, replies
 * and the calls the server recorded. Live counters show whether connections, blocks and slots were
 * given back. Tests about concurrency use a latch in place of sleeping, so a regression there
 * tends to hang and not to fail an expectation. The last test leaves the fixture out in order to
 * run with no server.
 */
#include "Platform/core/DebugOutput.h"
#include "Platform/core/Environment.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/rpc/Orvanel.h"
#include "Platform/rpc/ScriptedRpcServer.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "OrvanelTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Platform::Orvanel {
namespace {

using namespace Platform::Orvanel::Testing;
using Rpc::CommandScript;
using Rpc::RecordedCall;

constexpr const char* kSysInfo = "NorvikSysInfoRpcEndpoint";

class OrvanelTest : public Platform::Testing::PlatformTest {
protected:
    // Must be declared before the member below, whose initialiser uses it. Members are destroyed
    // in reverse, so the installation ends while this reference still holds the server.
    std::shared_ptr<Rpc::ScriptedRpcServer> server = std::make_shared<Rpc::ScriptedRpcServer>();
    Rpc::ScopedInProcessServer installed{server};
};

TEST_F(OrvanelTest, AScopedServerPutsBackTheOneInstalledBefore)
{
    {
        auto other = std::make_shared<Rpc::ScriptedRpcServer>();
        Rpc::ScopedInProcessServer scoped(other);
        EXPECT_EQ(Rpc::InProcessServer(), other);
    }
    EXPECT_EQ(Rpc::InProcessServer(), server);
}

TEST_F(OrvanelTest, AProcessResetClosesEveryConnectionAndUninstallsTheServer)
{
    auto connection = Open(kSysInfo);
    ASSERT_EQ(connection.status, 0);
    // Switched on before the reset so that the successful slot allocation further down proves the
    // reset cleared it.
    SetHandleSlotAllocationFault(true);

    ResetProcessState();

    EXPECT_EQ(LiveConnections(), 0u);
    // The test still holds the old context value, which must now be refused like any other dead
    // handle.
    EXPECT_EQ(Execute(connection.context, "WMIService", 2, "{}").status, Rpc::kStatusInvalidHandle);
    EXPECT_EQ(Rpc::InProcessServer(), nullptr);
    RpcHandle* slot = AllocHandleSlot();
    EXPECT_NE(slot, nullptr);
    FreeHandleSlot(slot);
}

TEST_F(OrvanelTest, ScriptedTableAnswersByRequestAndRecordsEveryCall)
{
    server->ScriptOpen(kSysInfo, {0, R"({"Version":"2.1.0.5"})"});
    // A request text matches only itself, while nullopt takes any request. With both scripted for
    // command 2, "exact" gets the first reply, and "other" and the empty request get the second.
    server->ScriptCommand(kSysInfo, "WMIService", 2, std::string("exact"), CommandScript::Reply("exact reply"));
    server->ScriptCommand(kSysInfo, "WMIService", 2, std::nullopt, CommandScript::Reply("any reply"));
    server->ScriptCommand(kSysInfo, "SMBiosService", 3, std::nullopt, CommandScript::Status(0x20000004));

    auto connection = Open(kSysInfo, "ZK4M9T3P.NorvikAmpora_q7m2xk8rtb3wd");
    ASSERT_EQ(connection.status, 0);
    EXPECT_EQ(connection.serverInfo, R"({"Version":"2.1.0.5"})");
    EXPECT_NE(connection.binding, nullptr);
    EXPECT_NE(connection.context, nullptr);

    struct Case {
        const char* module;
        std::uint32_t command;
        const char* request;
        std::int32_t status;
        bool hadBlock;
        const char* reply;
    };
    const Case cases[] = {
        {"WMIService", 2, "exact", 0, true, "exact reply"},
        {"WMIService", 2, "other", 0, true, "any reply"},
        {"WMIService", 2, "", 0, true, "any reply"},
        {"SMBiosService", 3, "{}", 0x20000004, false, ""},
        {"WMIService", 16, "{}", 0x20000001, false, ""}, // unscripted
    };
    for (const auto& c : cases) {
        auto result = Execute(connection.context, c.module, c.command, c.request);
        EXPECT_EQ(result.status, c.status) << c.module << " " << c.command << " " << c.request;
        EXPECT_EQ(result.hadBlock, c.hadBlock);
        EXPECT_EQ(result.reply, c.reply);
    }
    ASSERT_EQ(CloseRpcConnection(&connection.binding, &connection.context), 0);
    EXPECT_EQ(connection.binding, nullptr);
    EXPECT_EQ(connection.context, nullptr);

    auto calls = server->Calls();
    // One open, five commands and one close make seven. The open is entry 0, so the fourth case,
    // SMBiosService, is entry 4 and the close is entry 6. The unscripted command is recorded as
    // well.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].kind, RecordedCall::Kind::Open);
    EXPECT_EQ(calls[0].clientId, "ZK4M9T3P.NorvikAmpora_q7m2xk8rtb3wd");
    EXPECT_EQ(calls[1].kind, RecordedCall::Kind::Execute);
    EXPECT_EQ(calls[1].endpoint, kSysInfo);
    EXPECT_EQ(calls[1].module, "WMIService");
    EXPECT_EQ(calls[1].command, 2u);
    EXPECT_EQ(calls[1].request, "exact");
    EXPECT_EQ(calls[4].module, "SMBiosService");
    EXPECT_EQ(calls[6].kind, RecordedCall::Kind::Close);
    EXPECT_EQ(LiveConnections(), 0u);
}

TEST_F(OrvanelTest, RefusedOpenReturnsTheServersStatusAndLeavesTheSlots)
{
    // The refusal carries server info on purpose: with status 5 it must not reach the caller's
    // buffer.
    server->ScriptOpen(kSysInfo, {5, R"({"Version":"2.1.0.5"})"});
    // Markers that are not null, so that slots left alone can be told from slots set to null.
    RpcHandle binding = reinterpret_cast<RpcHandle>(0x77);
    RpcHandle context = reinterpret_cast<RpcHandle>(0x99);
    char16_t buffer[kServerInfoMaxSize + 1] = u"stale";
    EXPECT_EQ(OpenRpcConnection(u"NorvikSysInfoRpcEndpoint", u"f", kServerInfoMaxSize, buffer, &binding, &context),
              5);
    EXPECT_EQ(binding, reinterpret_cast<RpcHandle>(0x77));
    EXPECT_EQ(context, reinterpret_cast<RpcHandle>(0x99));
    // The buffer, unlike the slots, is written on refusal: the old text must not pass for server
    // info.
    EXPECT_EQ(buffer[0], u'\0');
    EXPECT_EQ(LiveConnections(), 0u);
}

// A process started without the package's custom capability is turned away
// before the service hears of it; the knob is the process's, read once.
TEST_F(OrvanelTest, AProcessWithoutTheCustomCapabilityIsTurnedAwayBeforeTheService)
{
    // This open succeeds with the variable not yet withheld, and fixes the answer for the process
    // until a reset.
    EXPECT_EQ(Rpc::OpenChannel(kSysInfo, "f").status, 0);
    SetEnvironmentVariableForTest("NORVIK_CUSTOM_CAPABILITY", std::string("withheld"));
    EXPECT_EQ(Rpc::OpenChannel(kSysInfo, "f").status, 0); // read at the first open already
    ResetProcessState();
    SetEnvironmentVariableForTest("NORVIK_CUSTOM_CAPABILITY", std::string("withheld"));
    // The reset has uninstalled the server, so it is put back; without it the unchanged call count
    // below would prove nothing.
    Rpc::InstallInProcessServer(server);
    // Counted just before the open, since the earlier opens are in the record too.
    const auto calls = server->Calls().size();
    EXPECT_EQ(Rpc::OpenChannel(kSysInfo, "f").status, Rpc::kStatusAccessDenied);
    EXPECT_EQ(server->Calls().size(), calls);
    SetEnvironmentVariableForTest("NORVIK_CUSTOM_CAPABILITY", std::nullopt);
}

TEST_F(OrvanelTest, ClosedStaleOrMadeUpHandlesGetAnErrorStatus)
{
    server->ScriptCommand(kSysInfo, "WMIService", 2, std::nullopt, CommandScript::Reply("{}"));
    auto connection = Open(kSysInfo);
    ASSERT_EQ(connection.status, 0);
    // Copies are needed because a successful close sets the caller's own slots to null.
    RpcHandle oldBinding = connection.binding;
    RpcHandle oldContext = connection.context;
    ASSERT_EQ(CloseRpcConnection(&connection.binding, &connection.context), 0);

    auto reopened = Open(kSysInfo);
    ASSERT_EQ(reopened.status, 0);
    EXPECT_NE(reopened.context, oldContext); // handles are never reused

    // Covers a handle that was once real, null, an arbitrary address and the value with all bits
    // set.
    const RpcHandle bogus[] = {oldContext, nullptr, reinterpret_cast<RpcHandle>(0x1234),
                               reinterpret_cast<RpcHandle>(~std::uintptr_t(0))};
    for (RpcHandle handle : bogus) {
        auto result = Execute(handle, "WMIService", 2, "{}");
        EXPECT_EQ(result.status, Rpc::kStatusInvalidHandle);
        EXPECT_FALSE(result.hadBlock);
    }
    EXPECT_EQ(CloseRpcConnection(&oldBinding, &oldContext), Rpc::kStatusInvalidHandle);
    // A binding that does not belong to the context is refused too.
    RpcHandle wrongBinding = oldBinding;
    // The context is live but the binding belongs to the closed connection. The refusal must leave
    // the connection usable, which the successful command below confirms.
    EXPECT_EQ(CloseRpcConnection(&wrongBinding, &reopened.context), Rpc::kStatusInvalidHandle);
    EXPECT_NE(reopened.context, nullptr);

    EXPECT_EQ(Execute(reopened.context, "WMIService", 2, "{}").status, 0);
    EXPECT_EQ(CloseRpcConnection(&reopened.binding, &reopened.context), 0);
    // The close just before has set both slots to null, so this repeats the call with null handles
    // and not with stale ones.
    EXPECT_EQ(CloseRpcConnection(&reopened.binding, &reopened.context), Rpc::kStatusInvalidHandle);
}

TEST_F(OrvanelTest, ProgressReachesTheCallbackInOrderOnItsOwnThreadWhileTheCommandRuns)
{
    Latch allDelivered;
    std::vector<std::u16string> received;
    std::mutex receivedMutex;
    // Atomic because the callback is expected to run on another thread than the one that reads the
    // flag at the end.
    std::atomic<bool> onCallerThread{false};
    const auto caller = std::this_thread::get_id();

    // The command waits for the callback and the callback's third text opens the latch. Were the
    // texts held back until the command ended, neither side could go on and the test would hang.
    server->ScriptCommand(kSysInfo, "WMIService", 4, std::nullopt,
                          // The command only ends once the callback has seen every text.
                          CommandScript::Reply("done")
                              .WithProgress({"first", "second", "third"})
                              .WhileRunning([&] { allDelivered.Wait(); }));
    auto connection = Open(kSysInfo);
    auto result = Execute(connection.context, "WMIService", 4, "{}", [&](const std::u16string& text) {
        if (std::this_thread::get_id() == caller)
            onCallerThread = true;
        std::lock_guard lock(receivedMutex);
        received.push_back(text);
        if (received.size() == 3)
            allDelivered.Open();
    });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.reply, "done");
    EXPECT_FALSE(onCallerThread);
    EXPECT_EQ(received, (std::vector<std::u16string>{u"first", u"second", u"third"}));
}

TEST_F(OrvanelTest, ThrowingCallbackDoesNotChangeTheStatus)
{
    server->ScriptCommand(kSysInfo, "WMIService", 4, std::nullopt, CommandScript::Reply("ok").WithProgress({"a", "b"}));
    auto connection = Open(kSysInfo);
    int calls = 0;
    Platform::DebugCapture capture;
    auto result = Execute(connection.context, "WMIService", 4, "{}", [&](const std::u16string&) {
        ++calls;
        throw std::runtime_error("caller fault");
    });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.reply, "ok");
    // Both texts are delivered, so the exception from the first does not stop the second. Each one
    // leaves its own debug line.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>(2, "Orvanel: the progress callback failed: caller fault")));

}

TEST_F(OrvanelTest, EveryReplyBlockIsCountedUntilFreed)
{
    server->ScriptCommand(kSysInfo, "SMBiosService", 1, std::nullopt, CommandScript::Reply(R"({"result":"AAEC"})"));
    server->ScriptCommand(kSysInfo, "SMBiosService", 2, std::nullopt, CommandScript::Reply(""));
    auto connection = Open(kSysInfo);

    std::vector<RpcHandle> blocks;
    // Command 1 runs twice so that two blocks with equal text are alive together; each must count,
    // giving three.
    for (std::uint32_t command : {1u, 2u, 1u}) {
        RpcHandle block = nullptr;
        ASSERT_EQ(RpcExecuteCommand(connection.context, u"SMBiosService", command, u"dummy", {}, &block), 0);
        ASSERT_NE(block, nullptr);
        blocks.push_back(block);
    }
    EXPECT_EQ(LiveReplyBlocks(), 3u);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(blocks[0])), u"{\"result\":\"AAEC\"}");
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(blocks[1])), u""); // empty reply is still a block
    for (auto* block : blocks)
        RpcUserFreeMem(block);
    EXPECT_EQ(LiveReplyBlocks(), 0u);

    // A second free, a foreign address and null are ignored, never a crash.
    int local = 0;
    RpcUserFreeMem(blocks[0]);
    RpcUserFreeMem(&local);
    RpcUserFreeMem(nullptr);
    // Three calls but a count of two: the repeated free and the address of the local are counted,
    // null is not.
    EXPECT_EQ(ForeignFrees(), 2u);
    EXPECT_EQ(LiveReplyBlocks(), 0u);
}

TEST_F(OrvanelTest, ServerInfoIsCutToTheBufferWithoutSplittingASurrogatePair)
{
    std::string longInfo(127, 'a');
    longInfo += "\xF0\x9F\x98\x80"; // one code point, two UTF-16 units: 127 + 2 > 128
    longInfo += "zzz";
    server->ScriptOpen(kSysInfo, {0, longInfo});
    char16_t buffer[kServerInfoMaxSize + 1];
    // Filler that is not zero, so that a missing terminator shows up as trailing marks in the
    // comparison.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    RpcHandle binding = nullptr, context = nullptr;
    ASSERT_EQ(OpenRpcConnection(u"NorvikSysInfoRpcEndpoint", u"f", kServerInfoMaxSize, buffer, &binding, &context),
              0);
    // The pair would take units 128 and 129, so it is dropped whole and the text ends at 127. The
    // one unit left over is not filled with the z that follows.
    EXPECT_EQ(std::u16string(buffer), std::u16string(127, u'a'));
    CloseRpcConnection(&binding, &context);
}

TEST_F(OrvanelTest, RequestsReachTheServerAsUtf8WhateverTheirCodePoints)
{
    const char16_t high = 0xD800;
    const char16_t low = 0xDC00;
    // Each euro sign is one UTF-16 unit but three UTF-8 bytes, so 100 units grow to 300 bytes. A
    // buffer sized by the unit count would cut the text short.
    std::u16string euros(100, u'\u20AC');
    std::string eurosUtf8;
    for (int i = 0; i < 100; ++i)
        eurosUtf8 += "\xE2\x82\xAC";
    struct Case {
        const char* what;
        std::u16string request;
        std::string expected;
    };
    // A lone surrogate becomes the replacement character, EF BF BD, and the unit beside it is
    // kept. Some expected texts are split in two literals because a hex escape takes in every hex
    // digit after it: "\x9F" followed directly by e would be read as one longer number.
    const Case cases[] = {
        {"ascii", u"{\"password\":\"p\"}", "{\"password\":\"p\"}"},
        {"two-byte", u"Gr\u00FC\u00DFe", "Gr\xC3\xBC\xC3\x9F" "e"},
        {"three-byte, longer than the UTF-16 text", euros, eurosUtf8},
        {"surrogate pair", u"\U0001F600!", "\xF0\x9F\x98\x80!"},
        {"lone high surrogate at the end", std::u16string{u'a', high}, "a\xEF\xBF\xBD"},
        {"lone low surrogate", std::u16string{low, u'b'}, "\xEF\xBF\xBD" "b"},
        {"high surrogate before a plain unit", std::u16string{high, u'x'}, "\xEF\xBF\xBDx"},
        {"empty", u"", ""},
    };
    auto connection = Open(kSysInfo);
    ASSERT_EQ(connection.status, 0);
    for (const auto& c : cases) {
        RpcHandle block = nullptr;
        // Nothing is scripted, so each command ends with the unscripted status. The server still
        // records the request, which is what the next check reads.
        ASSERT_EQ(RpcExecuteCommand(connection.context, u"WMIService", 2, c.request, {}, &block), 0x20000001)
            << c.what;
        EXPECT_EQ(server->Executes().back().request, c.expected) << c.what;
    }
    CloseRpcConnection(&connection.binding, &connection.context);
}

TEST_F(OrvanelTest, NullArgumentsAreRefused)
{
    RpcHandle binding = nullptr, context = nullptr;
    char16_t buffer[kServerInfoMaxSize + 1];
    EXPECT_EQ(OpenRpcConnection(u"E", u"f", kServerInfoMaxSize, nullptr, &binding, &context),
              Rpc::kStatusInvalidParameter);
    EXPECT_EQ(OpenRpcConnection(u"E", u"f", kServerInfoMaxSize, buffer, nullptr, &context),
              Rpc::kStatusInvalidParameter);
    // An empty endpoint is refused with the same status as a null pointer.
    EXPECT_EQ(OpenRpcConnection(u"", u"f", kServerInfoMaxSize, buffer, &binding, &context),
              Rpc::kStatusInvalidParameter);
    // The connection is a real one, so the missing block slot is the only thing wrong with the
    // next call.
    auto connection = Open(kSysInfo);
    EXPECT_EQ(RpcExecuteCommand(connection.context, u"WMIService", 2, u"{}", {}, nullptr),
              Rpc::kStatusInvalidParameter);
    EXPECT_EQ(CloseRpcConnection(nullptr, &connection.context), Rpc::kStatusInvalidParameter);
}

TEST_F(OrvanelTest, CommandsOnOneConnectionRunAtTheSameTime)
{
    Latch secondDone;
    // Command 4 cannot finish until command 8 has returned on the same context. If commands on one
    // connection took turns and 4 went first, the test would hang. Either thread may start first;
    // the result is the same.
    server->ScriptCommand(kSysInfo, "WMIService", 4, std::nullopt,
                          CommandScript::Reply("pended").WhileRunning([&] { secondDone.Wait(); }));
    server->ScriptCommand(kSysInfo, "WMIService", 8, std::nullopt, CommandScript::Reply("released"));
    auto connection = Open(kSysInfo);

    ExecuteResult first;
    std::thread pending([&] { first = Execute(connection.context, "WMIService", 4, "{}"); });
    auto second = Execute(connection.context, "WMIService", 8, "{}");
    // Must come before the join, which would otherwise wait for a command that waits for this
    // latch. The first result is read only after the join, once its thread has finished writing.
    secondDone.Open();
    pending.join();
    EXPECT_EQ(second.reply, "released");
    EXPECT_EQ(first.reply, "pended");
}

TEST_F(OrvanelTest, DelayPassesOnTheClock)
{
    server->ScriptCommand(kSysInfo, "WMIService", 2, std::nullopt,
                          CommandScript::Reply("late").WithDelay(Milliseconds(2500)));
    auto connection = Open(kSysInfo);
    auto before = TestClock().TickCount64();
    EXPECT_EQ(Execute(connection.context, "WMIService", 2, "{}").reply, "late");
    // The difference is exactly the scripted 2500, with no tolerance, because the delay moves the
    // test clock.
    EXPECT_EQ(TestClock().TickCount64() - before, 2500u);
}

TEST_F(OrvanelTest, HandleSlotsCanBeMadeToFail)
{
    RpcHandle* slot = AllocHandleSlot();
    ASSERT_NE(slot, nullptr);
    // A new slot starts out holding a null handle.
    EXPECT_EQ(*slot, nullptr);
    EXPECT_EQ(LiveHandleSlots(), 1u);
    SetHandleSlotAllocationFault(true);
    // The failed allocation returns null and so leaves nothing to free; only the two real slots
    // have to be given back for the final count to reach zero.
    EXPECT_EQ(AllocHandleSlot(), nullptr);
    SetHandleSlotAllocationFault(false);
    RpcHandle* second = AllocHandleSlot();
    ASSERT_NE(second, nullptr);
    FreeHandleSlot(slot);
    FreeHandleSlot(second);
    FreeHandleSlot(second); // twice: ignored
    EXPECT_EQ(LiveHandleSlots(), 0u);
}

// A plain TEST and not TEST_F, so no fixture installs a server.
TEST(OrvanelWithoutServer, NoInstalledServerAndNoSocketMeansServerUnavailable)
{
    Platform::Testing::TempStateRoot root;
    auto connection = Open(kSysInfo);
    EXPECT_EQ(connection.status, Rpc::kStatusServerUnavailable);
    EXPECT_EQ(LiveConnections(), 0u);
}

} // namespace
} // namespace Platform::Orvanel
