/*
 * Drives both ends of a pipe inside one test process, from connecting and message framing to
 * time-outs, refusals and file permissions. Most tests use a single thread, because a client can
 * connect and write before the server accepts; a second thread appears where one end has to block
 * while the other acts. Time-outs run on TestClock(), which stands still unless a ClockAdvancer or
 * SetAutoAdvance() moves it, so a test that expects ERROR_TIMEOUT needs one of the two.
 */
#include "Platform/core/DebugOutput.h"
#include "Platform/core/LastError.h"
#include "Platform/pipes/NamedPipe.h"
#include "Platform/testsupport/ClockAdvancer.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace std::chrono_literals;
using Platform::PipeMode;

namespace {

using Platform::Testing::ClockAdvancer;

constexpr const char* kPipe = "\\\\.\\pipe\\NKVL_AS_Service_Pipe_1";

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

class NamedPipeTest : public Platform::Testing::PlatformTest {
protected:
    // A failure is recorded here but null is still returned, so callers assert on the result
    // before they use it.
    std::unique_ptr<Platform::NamedPipeServer> Serve(PipeMode mode, const char* name = kPipe)
    {
        auto server = Platform::NamedPipeServer::Create(name, mode);
        EXPECT_NE(server, nullptr) << "error " << Platform::GetLastError();
        return server;
    }

    // A connected pair: the client's end and the server's.
    std::pair<std::unique_ptr<Platform::PipeConnection>, std::unique_ptr<Platform::PipeConnection>>
    Connect(Platform::NamedPipeServer& server, PipeMode mode, const char* name = kPipe)
    {
        // The connection waits in the listen backlog until Accept() below takes it, which is why
        // one thread can play both sides.
        auto client = Platform::ConnectNamedPipe(name, mode, 1000ms);
        EXPECT_NE(client, nullptr) << "error " << Platform::GetLastError();
        auto served = server.Accept(1000ms);
        EXPECT_NE(served, nullptr) << "error " << Platform::GetLastError();
        return {std::move(client), std::move(served)};
    }

    // Returns just the bytes that were read, also when Read() fails, so that tests can compare the
    // part of a message that did fit. `whole` receives the result of Read().
    std::string ReadText(Platform::PipeConnection& connection, std::size_t size, bool& whole)
    {
        std::vector<std::uint8_t> buffer(size);
        std::size_t read = 0;
        whole = connection.Read(buffer, read, 1000ms);
        return std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(read));
    }
};

// Both ends live in this process, so each must report this process's own user and id.
TEST_F(NamedPipeTest, EachEndSeesThePeersUserAndProcess)
{
    for (PipeMode mode : {PipeMode::Message, PipeMode::Byte}) {
        auto server = Serve(mode);
        ASSERT_NE(server, nullptr);
        auto [client, served] = Connect(*server, mode);
        ASSERT_TRUE(client && served);
        EXPECT_EQ(served->Peer().uid, geteuid());
        EXPECT_EQ(served->Peer().pid, getpid());
        EXPECT_EQ(client->Peer().uid, geteuid());
        EXPECT_EQ(client->Peer().pid, getpid());
    }
}

TEST_F(NamedPipeTest, MessageModeKeepsMessageBoundaries)
{
    auto server = Serve(PipeMode::Message);
    ASSERT_NE(server, nullptr);
    auto [client, served] = Connect(*server, PipeMode::Message);
    ASSERT_TRUE(client && served);
    // All three are written before the first read; on a stream they would run together.
    for (const char* message : {"first", "", "the third message"}) {
        ASSERT_TRUE(client->Write(message));
    }
    bool whole = false;
    for (const char* message : {"first", "", "the third message"}) {
        EXPECT_EQ(ReadText(*served, 256, whole), message);
        EXPECT_TRUE(whole);
    }
    // After the close a read gives the same empty text as the empty message did, and only `whole`
    // and the last error tell the two apart.
    client->Close();
    EXPECT_EQ(ReadText(*served, 256, whole), "");
    EXPECT_FALSE(whole);
    EXPECT_EQ(Platform::GetLastError(), ERROR_BROKEN_PIPE);
}

TEST_F(NamedPipeTest, MessageLargerThanTheBufferGivesMoreDataAndTheRestNext)
{
    auto server = Serve(PipeMode::Message);
    ASSERT_NE(server, nullptr);
    auto [client, served] = Connect(*server, PipeMode::Message);
    ASSERT_TRUE(client && served);
    ASSERT_TRUE(client->Write("0123456789"));
    // Exactly fills the 4-byte buffer below, so it must come back whole, and it must not be joined
    // to the "89" left over from the message before it.
    ASSERT_TRUE(client->Write("next"));

    struct Step {
        const char* text;
        bool whole;
    };
    bool whole = true;
    for (Step step : {Step{"0123", false}, Step{"4567", false}, Step{"89", true}, Step{"next", true}}) {
        EXPECT_EQ(ReadText(*served, 4, whole), step.text);
        EXPECT_EQ(whole, step.whole) << step.text;
        if (!step.whole) {
            EXPECT_EQ(Platform::GetLastError(), ERROR_MORE_DATA);
        }
    }
}

TEST_F(NamedPipeTest, ByteModeReadToEndJoinsChunksUntilTheServerCloses)
{
    auto server = Serve(PipeMode::Byte);
    ASSERT_NE(server, nullptr);
    auto [client, served] = Connect(*server, PipeMode::Byte);
    ASSERT_TRUE(client && served);
    ASSERT_TRUE(client->Write("-enable"));
    bool whole = false;
    EXPECT_EQ(ReadText(*served, 64, whole), "-enable");
    // Three writes of 10, 2 and 1 bytes must come out as one text of 13.
    for (const char* chunk : {"{\"Sunday\":", "[]", "}"}) {
        ASSERT_TRUE(served->Write(chunk));
    }
    // Closed before the client reads: what was already sent must still arrive ahead of the end.
    served->Close();
    std::string reply;
    EXPECT_TRUE(client->ReadToEnd(reply, 1000ms));
    EXPECT_EQ(reply, "{\"Sunday\":[]}");
}

// One payload size, and whether ReadToEnd() should report it as complete.
struct CapCase {
    std::size_t sent;
    bool whole;
};

// GoogleTest finds this overload by argument type and uses it to name the case in its messages.
void PrintTo(const CapCase& c, std::ostream* os) { *os << c.sent << " bytes"; }

class ReadToEndCapTest : public NamedPipeTest, public ::testing::WithParamInterface<CapCase> {};

TEST_P(ReadToEndCapTest, StopsAtTheCap)
{
    auto server = Serve(PipeMode::Byte);
    ASSERT_NE(server, nullptr);
    auto [client, served] = Connect(*server, PipeMode::Byte);
    ASSERT_TRUE(client && served);
    // Nobody reads until this returns, and Write() waits without limit on a full buffer, so the
    // largest payload in the table has to fit the socket's buffer.
    ASSERT_TRUE(served->Write(std::string(GetParam().sent, 'r')));
    served->Close();
    std::string reply;
    EXPECT_EQ(client->ReadToEnd(reply, 1000ms), GetParam().whole);
    EXPECT_EQ(reply.size(), std::min(GetParam().sent, Platform::kPipeReadCap));
    if (!GetParam().whole) {
        EXPECT_EQ(Platform::GetLastError(), ERROR_MORE_DATA);
    }
}

// The sizes sit around kPipeReadCap, 65536. With 65535 bytes the close is met inside the read
// loop; with 65536 the loop stops at the cap and the check after it finds the close; with 65537
// that check finds one byte more.
INSTANTIATE_TEST_SUITE_P(Table, ReadToEndCapTest,
                         ::testing::Values(CapCase{0, true}, CapCase{65535, true}, CapCase{65536, true},
                                           CapCase{65537, false}, CapCase{100000, false}));

// `served` stays open to the end of the test, so only the deadline can end the read, and the text
// that came before it must be kept.
TEST_F(NamedPipeTest, ReadToEndTimesOutWhenTheServerNeverCloses)
{
    auto server = Serve(PipeMode::Byte);
    ASSERT_NE(server, nullptr);
    auto [client, served] = Connect(*server, PipeMode::Byte);
    ASSERT_TRUE(client && served);
    ASSERT_TRUE(served->Write("partial"));
    std::string reply;
    {
        ClockAdvancer advancer(TestClock());
        EXPECT_FALSE(client->ReadToEnd(reply, 3000ms));
    }
    EXPECT_EQ(Platform::GetLastError(), ERROR_TIMEOUT);
    EXPECT_EQ(reply, "partial");
}

// A socket file that a server left behind when it died.
void LeaveStaleSocket(const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    // Message type, though nothing ever listens on it: the file is all that the tests need.
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies at most one byte less than the array holds, so the zeroed structure keeps its
    // terminating NUL.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Closing does not remove the socket's file, which is what makes it stale.
    close(fd);
}

class NoServerTest : public NamedPipeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NoServerTest, GivesFileNotFoundAtOnce)
{
    if (GetParam()) {
        // Lower case, because that is the file name MapPipeName() gives for kPipe.
        LeaveStaleSocket(Root() / "pipes" / "nkvl_as_service_pipe_1");
    }
    const auto before = TestClock().TickCount64();
    std::vector<std::uint8_t> reply(16);
    // Starts at a value that no 16-byte reply could give, so the zero expected below proves that
    // the call wrote it.
    std::size_t read = 99;
    // Marker values that must survive, since there is no peer to report.
    Platform::PeerCredentials server{-1, 7};
    // The test clock does not move by itself: any wait here would never end.
    EXPECT_FALSE(Platform::CallNamedPipe(kPipe, Bytes("request"), reply, read, 35000ms, &server));
    EXPECT_EQ(Platform::GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(server.pid, -1); // nobody served
    EXPECT_EQ(server.uid, 7u);
    EXPECT_EQ(Platform::ConnectNamedPipe(kPipe, PipeMode::Byte, 3000ms), nullptr);
    EXPECT_EQ(Platform::GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(TestClock().TickCount64(), before);
}

// False runs without any socket file, true with a stale one; a client must not be able to tell
// them apart.
INSTANTIATE_TEST_SUITE_P(AbsentOrStale, NoServerTest, ::testing::Bool());

TEST_F(NamedPipeTest, ConnectTimeOutEndsOnTheManualClock)
{
    const auto before = TestClock().TickCount64();
    {
        ClockAdvancer advancer(TestClock());
        // WaitForServer makes the missing server a reason to keep trying, so the result is
        // ERROR_TIMEOUT and not ERROR_FILE_NOT_FOUND.
        EXPECT_EQ(Platform::ConnectNamedPipe("ICS_Communicator", PipeMode::Byte, 3000ms, Platform::PipeWait::WaitForServer),
                  nullptr);
        EXPECT_EQ(Platform::GetLastError(), ERROR_TIMEOUT);
    }
    // At least, not exactly: the advancer may step past the deadline.
    EXPECT_GE(TestClock().TickCount64() - before, 3000u);
}

// The thread may try before or after the server exists, and both orders must work. The clock
// stands still, so the client's 3000 ms cannot run out however slowly the server starts. The bare
// name and the prefixed one lead to the same socket.
TEST_F(NamedPipeTest, WaitingClientConnectsOnceTheServerStarts)
{
    std::unique_ptr<Platform::PipeConnection> client;
    std::thread connecting([&] {
        client = Platform::ConnectNamedPipe("ICS_Communicator", PipeMode::Byte, 3000ms, Platform::PipeWait::WaitForServer);
    });
    auto server = Serve(PipeMode::Byte, "\\\\.\\pipe\\ICS_Communicator");
    ASSERT_NE(server, nullptr);
    auto served = server->Accept(Platform::kPipeWaitForever);
    // Joined before `client` is looked at, because the other thread assigns it.
    connecting.join();
    ASSERT_NE(client, nullptr);
    ASSERT_NE(served, nullptr);
    ASSERT_TRUE(client->Write("-sanity"));
    bool whole = false;
    EXPECT_EQ(ReadText(*served, 64, whole), "-sanity");
}

// Size of the caller's reply buffer, with the result and the text expected from it.
struct CallCase {
    std::size_t replyBuffer;
    bool whole;
    const char* reply;
};

void PrintTo(const CallCase& c, std::ostream* os) { *os << "reply buffer " << c.replyBuffer; }

class CallNamedPipeTest : public NamedPipeTest, public ::testing::WithParamInterface<CallCase> {};

TEST_P(CallNamedPipeTest, WritesOneMessageAndReadsOne)
{
    auto server = Serve(PipeMode::Message);
    ASSERT_NE(server, nullptr);
    std::thread serving([&] {
        auto served = server->Accept(Platform::kPipeWaitForever);
        if (!served) {
            return;
        }
        bool whole = false;
        const std::string request = ReadText(*served, 64, whole);
        ASSERT_TRUE(served->Write("status 1 for " + request));
    });
    std::vector<std::uint8_t> reply(GetParam().replyBuffer);
    std::size_t read = 0;
    // A user id that differs from the real one, so the comparison below shows that the call filled
    // it in.
    Platform::PeerCredentials serverProcess{-1, geteuid() + 1};
    const bool whole = Platform::CallNamedPipe(kPipe, Bytes("request 14"), reply, read, 15000ms, &serverProcess);
    serving.join();
    EXPECT_EQ(serverProcess.pid, getpid());
    EXPECT_EQ(serverProcess.uid, geteuid());
    EXPECT_EQ(whole, GetParam().whole);
    if (!whole) {
        EXPECT_EQ(Platform::GetLastError(), ERROR_MORE_DATA);
    }
    EXPECT_EQ(std::string(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(read)), GetParam().reply);
}

// "status 1 for request 14" has 23 characters, so 64 leaves room and 23 is the exact fit. A buffer
// of 8 takes just "status 1", and the call reports ERROR_MORE_DATA.
INSTANTIATE_TEST_SUITE_P(Table, CallNamedPipeTest,
                         ::testing::Values(CallCase{64, true, "status 1 for request 14"},
                                           CallCase{23, true, "status 1 for request 14"},
                                           CallCase{8, false, "status 1"}));

// A caller that checks who serves sends nothing to a process it refuses.
TEST_F(NamedPipeTest, CallNamedPipeWritesNothingToARefusedServer)
{
    auto server = Serve(PipeMode::Message);
    ASSERT_NE(server, nullptr);
    // Differs from the expected empty text, so the last check also proves that the server accepted
    // and tried to read.
    std::string received = "unset";
    std::thread serving([&] {
        auto served = server->Accept(Platform::kPipeWaitForever);
        if (served) {
            bool whole = false;
            received = ReadText(*served, 64, whole);
        }
    });
    std::vector<std::uint8_t> reply(16);
    std::size_t read = 0;
    Platform::PeerCredentials seen{-1, 0};
    EXPECT_FALSE(Platform::CallNamedPipe(kPipe, Bytes("secret"), reply, read, 15000ms,
                                         [&seen](const Platform::PeerCredentials& peer) {
                                             seen = peer;
                                             // Refuses the server after noting who it is; the call
                                             // must then end with ERROR_ACCESS_DENIED before the
                                             // request is written.
                                             return false;
                                         }));
    EXPECT_EQ(Platform::GetLastError(), ERROR_ACCESS_DENIED);
    serving.join();
    EXPECT_EQ(seen.pid, getpid());
    EXPECT_EQ(received, "");
}

TEST_F(NamedPipeTest, CallNamedPipeTimesOutWhenTheServerNeverAnswers)
{
    auto server = Serve(PipeMode::Message); // listening, never accepting
    ASSERT_NE(server, nullptr);
    std::vector<std::uint8_t> reply(16);
    std::size_t read = 0;
    Platform::PeerCredentials serverProcess{-1, geteuid() + 1};
    ClockAdvancer advancer(TestClock());
    EXPECT_FALSE(Platform::CallNamedPipe(kPipe, Bytes("request"), reply, read, 15000ms, &serverProcess));
    EXPECT_EQ(Platform::GetLastError(), ERROR_TIMEOUT);
    // Connected before the wait: who serves is known although no answer came.
    EXPECT_EQ(serverProcess.pid, getpid());
    EXPECT_EQ(serverProcess.uid, geteuid());
}

// The connection is destroyed when the thread's lambda ends, so the waiting client must see
// ERROR_BROKEN_PIPE. No advancer is needed, because the close and not the clock ends the wait.
TEST_F(NamedPipeTest, CallNamedPipeFailsWhenTheServerClosesWithoutAnswer)
{
    auto server = Serve(PipeMode::Message);
    ASSERT_NE(server, nullptr);
    std::thread serving([&] {
        auto served = server->Accept(Platform::kPipeWaitForever);
        if (served) {
            bool whole = false;
            ReadText(*served, 64, whole);
        }
    });
    std::vector<std::uint8_t> reply(16);
    std::size_t read = 0;
    EXPECT_FALSE(Platform::CallNamedPipe(kPipe, Bytes("request"), reply, read, 15000ms));
    EXPECT_EQ(Platform::GetLastError(), ERROR_BROKEN_PIPE);
    serving.join();
}

TEST_F(NamedPipeTest, AcceptTimesOutOnTheClock)
{
    auto server = Serve(PipeMode::Message);
    ASSERT_NE(server, nullptr);
    ClockAdvancer advancer(TestClock());
    EXPECT_EQ(server->Accept(500ms), nullptr);
    EXPECT_EQ(Platform::GetLastError(), ERROR_TIMEOUT);
}

// A clock that advances by itself jumps every timed wait to its deadline; a
// pipe wait that only watched the clock tick would never end.
TEST_F(NamedPipeTest, TimeOutsEndAtOnceOnAnAutoAdvancingClock)
{
    TestClock().SetAutoAdvance(true);
    const auto before = TestClock().TickCount64();
    EXPECT_EQ(Platform::ConnectNamedPipe("ICS_Communicator", PipeMode::Byte, 3000ms, Platform::PipeWait::WaitForServer),
              nullptr);
    EXPECT_EQ(Platform::GetLastError(), ERROR_TIMEOUT);
    // Exact here, because the clock jumps straight to the deadline.
    EXPECT_EQ(TestClock().TickCount64() - before, 3000u);

    auto server = Serve(PipeMode::Message);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->Accept(500ms), nullptr);
    EXPECT_EQ(Platform::GetLastError(), ERROR_TIMEOUT);

    std::string text;
    auto [client, served] = Connect(*server, PipeMode::Message);
    ASSERT_TRUE(client && served);
    // The message is read first and the next wait times out, so `text` must hold it although
    // ReadToEnd() fails.
    ASSERT_TRUE(served->Write("status 0"));
    EXPECT_FALSE(client->ReadToEnd(text, 3000ms));
    EXPECT_EQ(Platform::GetLastError(), ERROR_TIMEOUT);
    EXPECT_EQ(text, "status 0");

    // Never accepted: the request waits in the backlog for an answer that never comes.
    std::vector<std::uint8_t> reply(16);
    std::size_t read = 0;
    EXPECT_FALSE(Platform::CallNamedPipe(kPipe, Bytes("request"), reply, read, 15000ms));
    EXPECT_EQ(Platform::GetLastError(), ERROR_TIMEOUT);
}

// Stop() may come before or after the thread enters Accept(). Both orders must give
// ERROR_OPERATION_ABORTED, so the test does not synchronise them.
TEST_F(NamedPipeTest, StopEndsAWaitingAcceptAndEveryLaterOne)
{
    auto server = Serve(PipeMode::Message);
    ASSERT_NE(server, nullptr);
    DWORD error = 0;
    std::unique_ptr<Platform::PipeConnection> accepted;
    std::thread waiting([&] {
        accepted = server->Accept(Platform::kPipeWaitForever);
        // Read on the same thread right after Accept(), before another call can replace it.
        error = Platform::GetLastError();
    });
    server->Stop();
    waiting.join();
    EXPECT_EQ(accepted, nullptr);
    EXPECT_EQ(error, ERROR_OPERATION_ABORTED);
    EXPECT_EQ(server->Accept(Platform::kPipeWaitForever), nullptr);
    EXPECT_EQ(Platform::GetLastError(), ERROR_OPERATION_ABORTED);
}

TEST_F(NamedPipeTest, ClientOfAnotherUserIsRefused)
{
    auto server = Serve(PipeMode::Message);
    ASSERT_NE(server, nullptr);
    // The test cannot connect as someone else, so it makes the server require a different user
    // instead.
    server->SetRequiredPeerUid(geteuid() + 1);
    auto client = Platform::ConnectNamedPipe(kPipe, PipeMode::Message, 1000ms);
    ASSERT_NE(client, nullptr); // queued until the server looks at it
    Platform::DebugCapture capture;
    {
        ClockAdvancer advancer(TestClock());
        // A refused client does not end Accept(): the server drops it and goes on waiting, so the
        // result is a time-out and not an access error.
        EXPECT_EQ(server->Accept(500ms), nullptr);
        EXPECT_EQ(Platform::GetLastError(), ERROR_TIMEOUT);
    }
    std::vector<std::uint8_t> buffer(16);
    std::size_t read = 0;
    // The refusal reaches the client as a closed connection.
    EXPECT_FALSE(client->Read(buffer, read, 1000ms));
    EXPECT_EQ(Platform::GetLastError(), ERROR_BROKEN_PIPE);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0], "pipe nkvl_as_service_pipe_1: refused a client of user " + std::to_string(geteuid()));
}

TEST_F(NamedPipeTest, OneServerPerNameAndAStaleSocketIsReplaced)
{
    LeaveStaleSocket(Root() / "pipes" / "nkvl_as_service_pipe_1");
    auto first = Serve(PipeMode::Message);
    ASSERT_NE(first, nullptr);
    // The name differs from kPipe only in case, so it counts as the same pipe, which already has a
    // live server.
    EXPECT_EQ(Platform::NamedPipeServer::Create("\\\\.\\pipe\\nkvl_as_service_pipe_1", PipeMode::Message), nullptr);
    EXPECT_EQ(Platform::GetLastError(), ERROR_ACCESS_DENIED);
    first.reset();
    // A server that ends in order takes its socket file with it, unlike the stale one above.
    EXPECT_FALSE(std::filesystem::exists(Root() / "pipes" / "nkvl_as_service_pipe_1"));
    EXPECT_NE(Serve(PipeMode::Message), nullptr);
}

TEST_F(NamedPipeTest, FolderAndSocketArePrivate)
{
    std::filesystem::create_directories(Root() / "pipes");
    // Starts with a folder that others may read, to show that creating the server tightens an
    // existing folder to 0700 as well.
    std::filesystem::permissions(Root() / "pipes", std::filesystem::perms(0755));
    auto server = Serve(PipeMode::Byte);
    ASSERT_NE(server, nullptr);
    struct stat info {};
    ASSERT_EQ(stat((Root() / "pipes").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(server->SocketPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(NamedPipeTest, ClientOfTheOtherModeIsRefused)
{
    auto server = Serve(PipeMode::Message);
    ASSERT_NE(server, nullptr);
    // The name matches, but a stream socket cannot connect to a SOCK_SEQPACKET one. The error must
    // say so, and not that the pipe is missing.
    EXPECT_EQ(Platform::ConnectNamedPipe(kPipe, PipeMode::Byte, 1000ms), nullptr);
    EXPECT_EQ(Platform::GetLastError(), ERROR_BAD_PIPE);
}

TEST_F(NamedPipeTest, WritingAfterThePeerClosedFails)
{
    auto server = Serve(PipeMode::Byte);
    ASSERT_NE(server, nullptr);
    auto [client, served] = Connect(*server, PipeMode::Byte);
    ASSERT_TRUE(client && served);
    served.reset();
    // Without MSG_NOSIGNAL in Write(), this could end the test process with SIGPIPE instead of
    // returning false.
    EXPECT_FALSE(client->Write("-disable"));
    EXPECT_EQ(Platform::GetLastError(), ERROR_NO_DATA);
}

TEST_F(NamedPipeTest, NamesMatchIgnoringCase)
{
    auto server = Serve(PipeMode::Message, "\\\\.\\pipe\\Lumira_Service_Dravik_Message");
    ASSERT_NE(server, nullptr);
    // Both the "pipe" part and the name itself differ in case from what the server used.
    auto [client, served] = Connect(*server, PipeMode::Message, "\\\\.\\PIPE\\lumira_service_dravik_message");
    EXPECT_TRUE(client && served);
}

} // namespace

namespace {

TEST_F(NamedPipeTest, SocketFolderOwnerTellsWhetherOthersCouldServeTheName)
{
    const auto server = Platform::NamedPipeServer::Create("ICS_Communicator", PipeMode::Byte);
    ASSERT_NE(server, nullptr);
    auto owner = Platform::PipeSocketFolderOwner("\\\\.\\pipe\\ICS_Communicator");
    ASSERT_TRUE(owner.has_value());
    EXPECT_EQ(owner->mode, 0700u);
    EXPECT_TRUE(Platform::PipeFolderTrusted(*owner, Platform::CurrentPipeUser()));
    EXPECT_FALSE(Platform::PipeFolderTrusted(*owner, Platform::CurrentPipeUser() + 1));

    // Adds write access for the group. The owner stays the same, so the refusal below comes from
    // the mode alone.
    ASSERT_EQ(chmod(Platform::PipesFolder().c_str(), 0720), 0);
    owner = Platform::PipeSocketFolderOwner("ICS_Communicator");
    ASSERT_TRUE(owner.has_value());
    EXPECT_FALSE(Platform::PipeFolderTrusted(*owner, Platform::CurrentPipeUser()));

    // A refused name must pass its ERROR_INVALID_NAME through, and not turn into a missing folder.
    EXPECT_FALSE(Platform::PipeSocketFolderOwner("..\\x").has_value());
    EXPECT_EQ(Platform::GetLastError(), ERROR_INVALID_NAME);
}

} // namespace
