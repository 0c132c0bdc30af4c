#include "Simulators/display_service/SendCommand.h"

#include "Vistrel/plugins/service/PipeMessage.h"
#include "Vistrel/plugins/service/VistrelServicePlugin.h"

#include "Platform/pipes/NamedPipeServer.h"
#include "Platform/shm/MemoryProtection.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace Simulators::DisplayService {
namespace {

// A command is a code and at most eight values, each fitting 32 bits: 4294967295 passes and
// 4294967296 does not. Leading zeros are allowed up to a point: "01" is 1, but the eleven digits
// of "00000000001" are refused although their value is small.
TEST(SendRequests, OnlyDecimalNumbersOneSpaceApartAreACommand)
{
    const struct {
        const char* text;
        std::optional<SendRequest> request;
    } cases[] = {
        {"2", SendRequest{2, {}}},
        {"3 2 16 40", SendRequest{3, {2, 16, 40}}},
        {"4294967295 0", SendRequest{4294967295u, {0}}},
        {"1 1 2 3 4 5 6 7 8", SendRequest{1, {1, 2, 3, 4, 5, 6, 7, 8}}},
        {"1 1 2 3 4 5 6 7 8 9", std::nullopt}, // more values than fields
        {"4294967296", std::nullopt},
        {"3 2 220 01", SendRequest{3, {2, 220, 1}}}, // a leading zero is still the number
        {"00000000001", std::nullopt},
        {"", std::nullopt},
        {"3  2", std::nullopt},
        {"3 2 ", std::nullopt},
        {" 3", std::nullopt},
        {"-1", std::nullopt},
        {"3 0x10", std::nullopt},
        {"3\n", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseSendRequest(c.text), c.request) << c.text;
    }
    EXPECT_FALSE(ParseSendRequest(std::string(MaxSendText + 1, '1')));
    EXPECT_EQ(FormatSendRequest({3, {2, 16, 40}}), "3 2 16 40");
}

// Vistrel's pipe as far as one answer goes: status 1 and the value 70 at +20.
class AnsweringVistrel {
public:
    // The pipe is created before the thread starts, so it exists once the constructor returns and
    // a client cannot come too early.
    AnsweringVistrel()
        : server_(Platform::NamedPipeServer::Create(Lumira::VistrelServicePlugin::PipeName(), Platform::PipeMode::Message))
    {
        thread_ = std::thread([this] {
            // Accept gives nothing once the server is stopped, which ends the loop. A frame that
            // cannot be read or unprotected only loses its connection.
            while (auto connection = server_->Accept(Platform::kPipeWaitForever)) {
                std::vector<std::uint8_t> frame(16384);
                std::size_t read = 0;
                if (!connection->Read(frame, read)) {
                    continue;
                }
                frame.resize(read);
                if (!Lumira::PipeMessage::Unprotect(frame)) {
                    continue;
                }
                {
                    // Noted before the answer is written, so a client that has its answer finds
                    // the command already listed.
                    std::lock_guard lock(mutex_);
                    commands.push_back(Lumira::GetU32(frame, 4));
                    fields.push_back(Lumira::GetU32(frame, 12));
                }
                // The last 16 bytes of the frame are not part of the record and are left off
                // before it is encoded again; the answer goes out without its last 16 as well.
                std::vector<std::uint8_t> record(frame.begin(), frame.end() - 16);
                // Only the status and the field at 20 change. The rest of the request is echoed,
                // which is why the log shows 2 16 70 0: the two values sent, then 70, then an
                // unset field.
                Lumira::PutU32(record, 8, 1);
                Lumira::PutU32(record, 20, 70);
                const auto answer = Lumira::PipeMessage::Encode(record);
                static_cast<void>(
                    connection->Write(std::span<const std::uint8_t>(answer.data(), answer.size() - 16)));
            }
        });
    }
    ~AnsweringVistrel()
    {
        // Stop has to come first: the thread waits in Accept without a time limit, so a join
        // before it would never return.
        server_->Stop();
        thread_.join();
    }

    std::mutex mutex_;
    std::vector<std::uint32_t> commands;
    std::vector<std::uint32_t> fields;

private:
    std::unique_ptr<Platform::NamedPipeServer> server_;
    std::thread thread_;
};

class SendCommandTest : public Platform::Testing::PlatformTest {
protected:
    SendCommandTest() { Platform::InstallCrypt32Module(); }

    void Start()
    {
        // The sink and Log() share the mutex, so lines can be added from another thread while a
        // test reads them.
        ASSERT_TRUE(server_.Start([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            log_.push_back(line);
        }));
    }
    std::vector<std::string> Log()
    {
        std::lock_guard lock(mutex_);
        return log_;
    }

    SendCommandServer server_;
    std::mutex mutex_;
    std::vector<std::string> log_;
};

TEST_F(SendCommandTest, ACommandReachesVistrelAndItsAnswerIsLoggedAndHandedBack)
{
    Start();
    AnsweringVistrel vistrel;
    EXPECT_EQ(RunSendClient({"2", "2", "16"}), 0);
    EXPECT_EQ(Log(), std::vector<std::string>{"send 2 2 16: Vistrel answered with status 1, fields 2 16 70 0"});
    EXPECT_EQ(vistrel.commands, std::vector<std::uint32_t>{2});
    // The first value after the code travels at 12, so 2 here is a value and not the command
    // again.
    EXPECT_EQ(vistrel.fields, std::vector<std::uint32_t>{2});
}

TEST_F(SendCommandTest, WithoutVistrelTheAnswerSaysSoAndTheClientFails)
{
    Start();
    // The daemon is reached but Vistrel's pipe is not there: the client returns 1 and the daemon
    // still logs the attempt.
    EXPECT_EQ(RunSendClient({"20", "2"}), 1);
    EXPECT_EQ(Log(), std::vector<std::string>{"send 20 2: Vistrel did not answer"});
}

TEST_F(SendCommandTest, AUsageErrorSendsNothingAndNoDaemonIsNoAnswer)
{
    // No server runs in this test, so a 2 instead of a 1 shows that the arguments are checked
    // before the daemon is contacted.
    EXPECT_EQ(RunSendClient({"2", "x"}), 2);
    EXPECT_EQ(RunSendClient({}), 2);
    EXPECT_EQ(RunSendClient({"2"}), 1); // no daemon serves the socket
}

} // namespace
} // namespace Simulators::DisplayService
