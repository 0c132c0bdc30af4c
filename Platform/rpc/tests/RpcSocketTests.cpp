/*
 * Exercises the RPC socket transport from both ends. Client calls travel over a Unix domain socket
 * to a listener, which hands them to a scripted server that answers from its script and records
 * what it received. Other tests send raw frames to that listener or through a socketpair, and
 * check which endpoint names become socket paths. The scripted server is shared between test and
 * listener: replies can be added while the listener runs, and the closing call is certain to be in
 * the log only after Stop.
 */
#include "Platform/core/DebugOutput.h"
#include "Platform/rpc/Orvanel.h"
#include "Platform/rpc/RpcFrames.h"
#include "Platform/rpc/RpcSocketPath.h"
#include "Platform/rpc/RpcSocketServer.h"
#include "Platform/rpc/ScriptedRpcServer.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "OrvanelTestSupport.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Platform::Rpc {
namespace {

using namespace Platform::Orvanel::Testing;
using Platform::Orvanel::CloseRpcConnection;
using Platform::Orvanel::LiveReplyBlocks;
using Platform::Orvanel::RpcHandle;

constexpr const char* kSysInfo = "NorvikSysInfoRpcEndpoint";

class RpcSocketTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        scripted = std::make_shared<ScriptedRpcServer>();
        listener = std::make_unique<RpcSocketServer>(kSysInfo, scripted);
        ASSERT_TRUE(listener->Start());
    }
    // Some tests stop the listener themselves, so this can be a second Stop on the same object and
    // has to be harmless then.
    void TearDown() override { listener->Stop(); }

    std::shared_ptr<ScriptedRpcServer> scripted;
    std::unique_ptr<RpcSocketServer> listener;
};

TEST_F(RpcSocketTest, CommandRunsThroughTheSocketWithProgressAndReply)
{
    EXPECT_EQ(listener->SocketPath(), Root() / "rpc" / kSysInfo);
    scripted->ScriptOpen(kSysInfo, {0, R"({"Version":"2.1.0.5"})"});
    // The nullopt leaves the request text open, so this script also answers the {"wmiClass":"X"}
    // sent below.
    scripted->ScriptCommand(kSysInfo, "WMIService", 256, std::nullopt,
                            CommandScript::Reply(R"({"result":"text"})").WithProgress({"one", "two"}));

    auto connection = Open(kSysInfo, "Family_socket");
    ASSERT_EQ(connection.status, 0);
    EXPECT_EQ(connection.serverInfo, R"({"Version":"2.1.0.5"})");

    std::vector<std::u16string> progress;
    auto result = Execute(connection.context, "WMIService", 256, R"({"wmiClass":"X"})",
                          [&](const std::u16string& text) { progress.push_back(text); });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.reply, R"({"result":"text"})");
    EXPECT_EQ(progress, (std::vector<std::u16string>{u"one", u"two"}));
    // The reply has been handed over in `result` by now, so a count above zero would mean that
    // Execute kept its reply block.
    EXPECT_EQ(LiveReplyBlocks(), 0u);

    // Command 99 has no script. The server still answers, with an error status and no reply block,
    // and the connection stays usable for the close.
    auto failed = Execute(connection.context, "WMIService", 99, "{}");
    EXPECT_EQ(failed.status, 0x20000001);
    EXPECT_FALSE(failed.hadBlock);

    ASSERT_EQ(CloseRpcConnection(&connection.binding, &connection.context), 0);
    listener->Stop(); // waits for the session, so its close is recorded
    auto calls = scripted->Calls();
    // One open, commands 256 and 99, and one close: the command that failed is recorded too, which
    // puts the close at index 3.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].clientId, "Family_socket");
    EXPECT_EQ(calls[1].request, R"({"wmiClass":"X"})");
    EXPECT_EQ(calls[1].clientId, "Family_socket");
    EXPECT_EQ(calls[3].kind, RecordedCall::Kind::Close);
}

TEST_F(RpcSocketTest, RefusedOpenGivesTheServersStatus)
{
    scripted->ScriptOpen(kSysInfo, {5, ""});
    EXPECT_EQ(Open(kSysInfo).status, 5);
}

TEST_F(RpcSocketTest, EndpointWithoutListenerIsUnavailable)
{
    // The fixture listens on kSysInfo only, so nothing answers at this endpoint's path.
    EXPECT_EQ(Open("NorvikQuillerRpcEndpoint").status, kStatusServerUnavailable);
}

TEST_F(RpcSocketTest, ConcurrentCommandsOnOneConnectionBothFinish)
{
    // Command 4 cannot finish until command 8 has returned. If either side ran the commands of one
    // connection one after the other, this test would hang rather than report a mismatch.
    Latch secondDone;
    scripted->ScriptCommand(kSysInfo, "WMIService", 8, std::nullopt, CommandScript::Reply("released"));
    auto connection = Open(kSysInfo);
    ASSERT_EQ(connection.status, 0);

    Latch firstStarted;
    scripted->ScriptCommand(kSysInfo, "WMIService", 4, std::nullopt,
                            CommandScript::Reply("pended").WhileRunning([&] {
                                 firstStarted.Open();
                                 secondDone.Wait();
                             }));
    ExecuteResult first;
    std::thread pending([&] { first = Execute(connection.context, "WMIService", 4, "{}"); });
    // Without this wait command 8 could be over before command 4 began, and the two would never
    // overlap.
    firstStarted.Wait();
    auto second = Execute(connection.context, "WMIService", 8, "{}");
    secondDone.Open();
    // `first` is written by the thread, so it may be read only after the join.
    pending.join();
    EXPECT_EQ(second.reply, "released");
    EXPECT_EQ(first.reply, "pended");
    CloseRpcConnection(&connection.binding, &connection.context);
}

TEST_F(RpcSocketTest, ClosingDuringACommandEndsItWithAnErrorStatus)
{
    Latch started, release;
    scripted->ScriptCommand(kSysInfo, "WMIService", 4, std::nullopt,
                            CommandScript::Reply("late").WhileRunning([&] {
                                 started.Open();
                                 release.Wait();
                             }));
    auto connection = Open(kSysInfo);
    ASSERT_EQ(connection.status, 0);
    // The close below receives the address of connection.context while the thread is running. The
    // thread uses its own copy, so it does not read a handle that is being changed.
    RpcHandle context = connection.context;
    ExecuteResult result;
    std::thread running([&] { result = Execute(context, "WMIService", 4, "{}"); });
    started.Wait();
    ASSERT_EQ(CloseRpcConnection(&connection.binding, &connection.context), 0);
    // The join comes before release.Open(): the server is still held in its callback, so Execute
    // can only have ended because of the close and not because "late" arrived.
    running.join();
    EXPECT_EQ(result.status, kStatusCallFailed);
    EXPECT_FALSE(result.hadBlock);
    // Must come before Stop, which waits for the session; the session in turn waits for this
    // latch, so the reverse order would deadlock.
    release.Open();
    listener->Stop(); // the session still uses the latches until it has ended
}

TEST_F(RpcSocketTest, SecondListenerOnALiveEndpointIsRefusedAndAStaleFileIsReplaced)
{
    // Constructing a second listener for the endpoint is allowed; the claim on the path is made,
    // and here refused, in Start.
    RpcSocketServer second(kSysInfo, scripted);
    EXPECT_FALSE(second.Start());
    listener->Stop();
    // Leave a dead socket file behind, as a killed daemon would.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, (Root() / "rpc" / kSysInfo).c_str());
    // bind fails on a path that exists, so success here also shows that Stop removed the first
    // listener's file. Closing the descriptor does not remove the new one, which leaves a file
    // that nobody listens on.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    // The same object whose Start was refused above can be started once the live listener is gone.
    EXPECT_TRUE(second.Start());
    EXPECT_EQ(Open(kSysInfo).status, 0);
    second.Stop();
}

TEST_F(RpcSocketTest, ServerOfAnotherUserIsNotTrusted)
{
    // Only root can switch the child to another user id.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a listener as another user";
    auto path = *RpcSocketPath("NorvikNetworkRpcEndpoint");
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    // The parent binds while it is root, so the child needs no write access to the folder.
    // Connections are refused until the child, which inherits the descriptor, calls listen.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // `ready` tells the parent that the child is listening; `done` tells the child that it may
    // exit.
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    // The group is changed before the user, because after setuid the process would no longer have
    // the right to call setgid. The return values 2 and 3 show which step failed when Wait() does
    // not give 0.
    Platform::Testing::ForkedChild child([&] {
        // The listener's credentials are taken at listen(): listen as "nobody".
        if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::listen(fd, 4) != 0)
            return 2;
        char c = 1;
        if (::write(ready[1], &c, 1) != 1)
            return 3;
        // Take the connection and drop it, so a client that trusted us fails at once.
        int peer = ::accept(fd, nullptr, nullptr);
        if (peer >= 0)
            ::close(peer);
        (void)!::read(done[0], &c, 1);
        return 0;
    });
    ASSERT_TRUE(child.Started());
    char c = 0;
    // Blocks until the child listens. An earlier Open would find a socket that takes no
    // connections and get a different status than the one under test.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(Open("NorvikNetworkRpcEndpoint").status, kStatusAccessDenied);
    ASSERT_EQ(::write(done[1], &c, 1), 1);
    EXPECT_EQ(child.Wait(), 0);
    for (int p : {ready[0], ready[1], done[0], done[1], fd})
        ::close(p);
}

// A client whose frame ends the conversation sees the hang-up at once instead
// of waiting for an answer until some other client connects.
TEST_F(RpcSocketTest, ConversationEndedByTheServerIsHungUp)
{
    // Only the last frame of a case ends the conversation; the ones before it are valid and get an
    // answer.
    struct Case {
        const char* name;
        std::vector<nlohmann::json> frames;
    };
    // 4294967296 is 2^32, one more than a 32-bit command number can hold, so that execute is
    // refused although the open before it was accepted.
    const Case cases[] = {
        {"unknown op", {{{"op", "bogus"}}}},
        {"execute before open", {{{"op", "execute"}, {"module", "M"}, {"command", 1}, {"request", "{}"}}}},
        {"command out of range",
         {{{"op", "open"}, {"clientId", "c"}},
          {{"op", "execute"}, {"module", "M"}, {"command", 4294967296u}, {"request", "{}"}}}},
        {"not an object", {nlohmann::json::array()}},
        {"close", {{{"op", "open"}, {"clientId", "c"}}, {{"op", "close"}}}},
    };
    for (const auto& c : cases) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = listener->SocketPath().string();
        // The extra byte copies the terminating null along with the path.
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << c.name;
        for (const auto& frame : c.frames)
            ASSERT_TRUE(WriteFrame(fd, frame)) << c.name;
        // Answers to the frames before the last, then the end of the stream.
        std::size_t answers = 0;
        // ReadFrame gives no value at the end of the stream, which ends the loop. A server that
        // left the connection open would block it here.
        while (ReadFrame(fd))
            ++answers;
        // With open and close as the frames, one answer is expected, for the open; with a single
        // bad frame, none.
        EXPECT_EQ(answers, c.frames.size() - 1) << c.name;
        ::close(fd);
    }
}

TEST(RpcFrames, ReadsWholeFramesAndRefusesBadOnes)
{
    // Builds a frame as four length bytes, lowest first, and then the body: 14 becomes 0E 00 00
    // 00. The length is a separate argument so that a case can announce more than it sends.
    auto frameOf = [](std::string body, std::uint32_t length) {
        std::string out(4, '\0');
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
        return out + body;
    };
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
    };
    // {"op":"close"} is 14 bytes long. The cut case announces 14 but carries 9, and the last case
    // has only two of the four header bytes; its explicit size keeps the null byte in the string.
    const Case cases[] = {
        {"valid", frameOf(R"({"op":"close"})", 14), true},
        {"cut short", frameOf(R"({"op":"cl)", 14), false},
        {"not json", frameOf("hello", 5), false},
        {"too long", frameOf("", kMaxFrameBytes + 1), false},
        {"no header", std::string("\x01\x00", 2), false},
    };
    for (const auto& c : cases) {
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        // These few bytes fit the socket buffer, so one thread can write and then read. The
        // shutdown that follows gives the reader an end of stream; without it the incomplete
        // frames would leave ReadFrame waiting.
        ASSERT_EQ(::write(pair[0], c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
        ::shutdown(pair[0], SHUT_WR);
        auto frame = ReadFrame(pair[1]);
        EXPECT_EQ(frame.has_value(), c.ok) << c.name;
        if (frame && c.ok) {
            EXPECT_EQ((*frame)["op"], "close");
        }
        ::close(pair[0]);
        ::close(pair[1]);
    }
}

TEST(RpcFrames, WriteThenReadRoundTripsUtf8)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // The three escaped bytes are the euro sign in UTF-8, so a length counted in characters
    // instead of bytes would cut the frame.
    nlohmann::json message = {{"progress", "Grüße \xE2\x82\xAC"}};
    ASSERT_TRUE(WriteFrame(pair[0], message));
    auto frame = ReadFrame(pair[1]);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(*frame, message);
    ::close(pair[0]);
    ::close(pair[1]);
}

TEST(RpcFrames, FramesOfEverySizeRoundTripBackToBack)
{
    // Each round adds five bytes, 100,000 in all, and JSON puts a backslash before each of the
    // 20,000 quotes. The frame's length therefore has to be taken from the escaped text, not from
    // the request.
    std::string large;
    for (int i = 0; i < 20000; ++i)
        large += "p\xE2\x82\xAC\"";
    struct Case {
        const char* what;
        std::string request;
        std::string expected;
    };
    // FF cannot occur in UTF-8 and is replaced by the three bytes of U+FFFD, so the text grows
    // from 3 to 5 bytes. The literals are split because "\xFFb" would be read as one longer hex
    // escape.
    const Case cases[] = {
        {"empty", "", ""},
        {"short", "secret", "secret"},
        {"just past a small buffer", std::string(300, 'x'), std::string(300, 'x')},
        {"large, escaped and multi-byte", large, large},
        {"ill-formed UTF-8 is replaced", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        const nlohmann::json first = {{"op", "execute"}, {"command", 2}, {"request", c.request}};
        const nlohmann::json second = {{"op", "close"}};
        bool written = false;
        // The large frame may not fit the socket buffer, in which case the write blocks until the
        // other end reads. Writing from a second thread lets both go on.
        std::thread writer([&] { written = WriteFrame(pair[0], first) && WriteFrame(pair[0], second); });
        auto read = ReadFrame(pair[1]);
        auto next = ReadFrame(pair[1]);
        // Joined before the first ASSERT, since leaving the scope with a joinable thread would
        // terminate the process; it also makes `written` readable.
        writer.join();
        EXPECT_TRUE(written);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ((*read)["request"], c.expected);
        EXPECT_EQ((*read)["command"], 2);
        ASSERT_TRUE(next.has_value()) << "the first frame's length was wrong";
        EXPECT_EQ(*next, second);
        ::close(pair[0]);
        ::close(pair[1]);
    }
}

TEST(RpcSocketPathTest, OnlyPlainEndpointNamesBecomePaths)
{
    Platform::Testing::TempStateRoot root;
    struct Case {
        const char* name;
        bool valid;
    };
    // A dot is accepted inside a name, but "." and ".." alone would name folders, and a slash
    // could lead out of the rpc folder.
    const Case cases[] = {{"NorvikSysInfoRpcEndpoint", true}, {"a.b-c_d", true}, {"", false},
                          {".", false},  {"..", false},   {"../x", false}, {"a/b", false},
                          {"a\\b", false}, {"sp ace", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(RpcSocketPath(c.name).has_value(), c.valid) << c.name;
    }
    EXPECT_EQ(*RpcSocketPath("E"), root.Path() / "rpc" / "E");
    // The peer's user id comes first, the own id second: the same user and root are accepted,
    // another user is not.
    EXPECT_TRUE(IsTrustedPeerUid(1000, 1000));
    EXPECT_TRUE(IsTrustedPeerUid(0, 1000));
    EXPECT_FALSE(IsTrustedPeerUid(1001, 1000));
}

// A server whose failure quotes the request, as a parse error does.
class QuotingServer final : public RpcServer {
public:
    // Opening succeeds, so the failure comes from the command.
    OpenReply Open(const std::string&, const std::string&) override { return {0, {}}; }
    CommandReply Execute(const CommandCall& call, const ProgressSink&) override
    {
        // Puts the request into the exception text, so a log line that repeated the message would
        // show the password sent below.
        throw std::runtime_error("unexpected text near " + call.request);
    }
    void Close(const std::string&, const std::string&) override { throw std::runtime_error("closing"); }
};

TEST_F(RpcSocketTest, AServerFailureIsLoggedWithoutTheRequestItQuotes)
{
    constexpr const char* kQuoting = "QuotingEndpoint";
    auto quoting = std::make_shared<QuotingServer>();
    RpcSocketServer quotingListener(kQuoting, quoting);
    ASSERT_TRUE(quotingListener.Start());
    struct Case {
        const char* name;
        bool inProcess;
        const char* failedLine;
    };
    const Case cases[] = {
        {"socket", false, "RPC: the server running WMIService command 4 failed (message withheld)"},
        {"in process", true, "RPC: the in-process server running WMIService command 4 failed (message withheld)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An installed in-process server takes precedence over the socket, although the listener
        // for the same endpoint keeps running; the expected log lines tell the two routes apart.
        if (c.inProcess) {
            InstallInProcessServer(quoting);
        }
        Platform::DebugCapture capture;
        auto opened = OpenChannel(kQuoting, "Family_quoting");
        ASSERT_EQ(opened.status, 0);
        // The exception reaches the caller as a status on both routes and does not propagate out
        // of Execute.
        EXPECT_EQ(opened.channel->Execute("WMIService", 4, R"({"password":"hunter2"})", {}).status,
                  kStatusCallFailed);
        opened.channel->Close();
        InstallInProcessServer(nullptr);
        const auto lines = capture.Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.failedLine), lines.end());
        // Checks all captured lines, not just the expected one, because the request could also
        // leak through another message.
        for (const auto& line : lines) {
            EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
        }
        if (c.inProcess) {
            // Nothing in a close quotes a request, so its message is kept.
            EXPECT_NE(std::find(lines.begin(), lines.end(),
                                "RPC: the in-process server closing QuotingEndpoint failed: closing"),
                      lines.end());
        }
    }
    quotingListener.Stop();
}

} // namespace
} // namespace Platform::Rpc
