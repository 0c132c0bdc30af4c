// Frames a peer may send that are no valid answer or request: each is a bad
// frame on the side that reads it, and that side lives on.
#include "Platform/rpc/RpcFrames.h"
#include "Platform/rpc/RpcSocketPath.h"
#include "Platform/rpc/RpcSocketServer.h"
#include "Platform/rpc/ScriptedRpcServer.h"
#include "Platform/testsupport/DeepNesting.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "OrvanelTestSupport.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace Platform::Rpc {
namespace {

using namespace Platform::Orvanel::Testing;
using Platform::Orvanel::CloseRpcConnection;

constexpr const char* kEndpoint = "NorvikSysInfoRpcEndpoint";

// The bytes of one frame around a JSON text, written as is.
std::string RawFrame(const std::string& body)
{
    // The first four bytes hold the length of the body alone, lowest byte first. A body of 300
    // bytes, 0x12C, gets 2C 01 00 00.
    std::string out(4, '\0');
    const auto length = static_cast<std::uint32_t>(body.size());
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return out + body;
}

bool SendRaw(int fd, const std::string& bytes)
{
    // A partial send counts as failure. MSG_NOSIGNAL turns a peer that has gone into an error
    // result, where the default would raise SIGPIPE and end the test process.
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

sockaddr_un AddressOf(const std::string& endpoint)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The endpoint must have a socket path, and that path must fit sun_path with its terminator,
    // as neither is checked here.
    std::strcpy(address.sun_path, RpcSocketPath(endpoint)->c_str());
    return address;
}

// A server that answers every "open" and every "execute" with fixed texts.
class RawAnswerServer {
public:
    RawAnswerServer(std::string openAnswer, std::string executeAnswer)
        : openAnswer_(std::move(openAnswer)), executeAnswer_(std::move(executeAnswer))
    {
        // The socket is bound and listening before the thread starts and the constructor returns.
        // A client may therefore connect at once and waits in the backlog until Serve accepts it.
        listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = AddressOf(kEndpoint);
        EXPECT_EQ(::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listenFd_, 4), 0);
        thread_ = std::thread([this] { Serve(); });
    }
    ~RawAnswerServer()
    {
        ::shutdown(listenFd_, SHUT_RDWR);
        // The shutdown makes the blocked accept fail, which ends Serve. The descriptor is closed
        // only after the join, so its number cannot be reused while the thread still works with
        // it. A session still open delays the join until its client goes away.
        thread_.join();
        ::close(listenFd_);
    }

private:
    void Serve()
    {
        for (;;) {
            const int fd = ::accept(listenFd_, nullptr, nullptr);
            if (fd < 0)
                return;
            // Clients are served one after another: this loop keeps to one connection until no
            // further frame can be read. An op other than the two below gets no answer and the
            // loop reads on.
            while (auto frame = ReadFrame(fd)) {
                const auto op = frame->value("op", std::string());
                if (op == "open" && !SendRaw(fd, RawFrame(openAnswer_)))
                    break;
                if (op == "execute" && !SendRaw(fd, RawFrame(executeAnswer_)))
                    break;
            }
            ::close(fd);
        }
    }

    std::string openAnswer_;
    std::string executeAnswer_;
    int listenFd_ = -1;
    std::thread thread_;
};

class RpcBadFrameTest : public Platform::Testing::PlatformTest {
protected:
    // Binding a socket does not create missing directories, so the parent must exist before a
    // server starts.
    void SetUp() override { std::filesystem::create_directories(RpcSocketPath(kEndpoint)->parent_path()); }
};

struct BadAnswer {
    const char* name;
    std::string text;
};

// Makes a failure message show the case name and not the text, which is huge for the deeply nested
// case.
void PrintTo(const BadAnswer& c, std::ostream* os) { *os << c.name; }

// Each text carries both serverInfo and reply, so one table serves as answers to "open" and to
// "execute" and the named defect is the only one. The range cases sit one step outside a signed
// 32-bit integer: 2147483647 and -2147483648 would still fit.
const BadAnswer kBadStatusAnswers[] = {
    // 2^32 would read as 0: a failure passing as success.
    {"StatusTwoToThe32", R"({"status":4294967296,"serverInfo":"","reply":"{}"})"},
    {"StatusAboveInt32", R"({"status":2147483648,"serverInfo":"","reply":"{}"})"},
    {"StatusBelowInt32", R"({"status":-2147483649,"serverInfo":"","reply":"{}"})"},
    {"StatusFraction", R"({"status":0.5,"serverInfo":"","reply":"{}"})"},
    {"StatusText", R"({"status":"0","serverInfo":"","reply":"{}"})"},
    {"NestedTooDeeply", R"({"status":0,"serverInfo":"","reply":"{}","x":)" +
                            Platform::Testing::NestedJsonArrays(Platform::Testing::kStackBreakingJsonNesting) + "}"},
};

class BadOpenAnswerTest : public RpcBadFrameTest, public ::testing::WithParamInterface<BadAnswer> {};

TEST_P(BadOpenAnswerTest, OpenFailsAsACallThatFailed)
{
    // Only the open answer is bad; the execute answer is valid and is not expected to be asked
    // for.
    RawAnswerServer server(GetParam().text, R"({"status":0,"reply":"{}"})");
    const auto connection = Open(kEndpoint);
    EXPECT_EQ(connection.status, kStatusCallFailed);
}

// The case name becomes part of the test's name, so it may hold only letters, digits and
// underscores and must be unique within the table.
INSTANTIATE_TEST_SUITE_P(Table, BadOpenAnswerTest, ::testing::ValuesIn(kBadStatusAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

class BadExecuteAnswerTest : public RpcBadFrameTest, public ::testing::WithParamInterface<BadAnswer> {};

TEST_P(BadExecuteAnswerTest, CommandFailsAsACallThatFailed)
{
    // The open answer is valid here, so that the connection stands and the bad text is met by the
    // command.
    RawAnswerServer server(R"({"status":0,"serverInfo":""})", GetParam().text);
    auto connection = Open(kEndpoint);
    ASSERT_EQ(connection.status, 0);
    const auto result = Execute(connection.context, "WMIService", 2, "{}");
    EXPECT_EQ(result.status, kStatusCallFailed);
    EXPECT_FALSE(result.hadBlock);
    // Closed while the server object still exists, because its destructor joins a thread that may
    // be reading from this client.
    CloseRpcConnection(&connection.binding, &connection.context);
}

INSTANTIATE_TEST_SUITE_P(Table, BadExecuteAnswerTest, ::testing::ValuesIn(kBadStatusAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

class BadRequestFrameTest : public RpcBadFrameTest, public ::testing::WithParamInterface<BadAnswer> {};

// The server drops the session that sent the frame, runs nothing, and serves the next client.
TEST_P(BadRequestFrameTest, EndsThatSessionOnly)
{
    auto scripted = std::make_shared<ScriptedRpcServer>();
    RpcSocketServer listener(kEndpoint, scripted);
    ASSERT_TRUE(listener.Start());

    // A raw socket is used because the frames have to be written byte for byte, which the client
    // functions do not offer.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = AddressOf(kEndpoint);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_TRUE(SendRaw(fd, RawFrame(R"({"op":"open","clientId":"Family_raw"})")));
    // Reading the answer to the valid open first shows that the session is running, so its later
    // end is due to the bad frame.
    ASSERT_TRUE(ReadFrame(fd).has_value());
    SendRaw(fd, RawFrame(GetParam().text));
    // No frame means that the server closed the connection without sending an answer, not even an
    // error status.
    EXPECT_FALSE(ReadFrame(fd).has_value()) << "the session should have ended";
    ::close(fd);

    // A second client is served by the same listener, which shows that only the first session
    // ended.
    auto connection = Open(kEndpoint);
    EXPECT_EQ(connection.status, 0);
    CloseRpcConnection(&connection.binding, &connection.context);
    listener.Stop();
    // The opens are recorded as well, so the record is searched for commands and not expected to
    // be empty.
    for (const auto& call : scripted->Calls())
        EXPECT_NE(call.kind, RecordedCall::Kind::Execute);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadRequestFrameTest,
    ::testing::Values(
        BadAnswer{"CommandTwoToThe32", R"({"op":"execute","module":"WMIService","command":4294967296,"request":""})"},
        BadAnswer{"CommandNegative", R"({"op":"execute","module":"WMIService","command":-1,"request":""})"},
        BadAnswer{"CommandFraction", R"({"op":"execute","module":"WMIService","command":2.5,"request":""})"},
        BadAnswer{"NestedTooDeeply", R"({"op":"execute","module":"WMIService","command":2,"request":"","x":)" +
                                         Platform::Testing::NestedJsonObjects(
                                             Platform::Testing::kStackBreakingJsonNesting) +
                                         "}"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Platform::Rpc
