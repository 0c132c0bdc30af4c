/*
 * Checks how a record becomes a pipe message, and the exchange built on that. Encode adds a
 * checksum, rounds the frame up to sixteen bytes, scrambles it and protects it with
 * CryptProtectMemory; Unprotect goes back the same way and refuses a frame whose sum does not
 * hold. The exchange tests run a one-message server on a thread of this process, so the serving
 * process id is the test's own. How protection behaves is set by a knob shared by the whole
 * process.
 */
#include "Vistrel/plugins/service/PipeMessage.h"

#include "Platform/modules/ModuleLoader.h"
#include "Platform/pipes/NamedPipeServer.h"
#include "Platform/shm/MemoryProtection.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <numeric>
#include <thread>

namespace Lumira {
namespace {

class PipeMessageTest : public Platform::Testing::PlatformTest {
protected:
    // PipeMessage loads Crypt32.dll by name for its protection calls, so the module has to be
    // installed before the first Encode.
    PipeMessageTest() { Platform::InstallCrypt32Module(); }
    // Two tests end with the knob on Fails; without this reset the next test to encode a record
    // would get an empty buffer.
    ~PipeMessageTest() override { Platform::SetMemoryProtectionKnobForTest(Platform::MemoryProtectionKnob::Normal); }
};

TEST(PipeMessageFrame, SizesRoundToSixteenWithRoomForTheChecksum)
{
    // A frame is the record plus two checksum bytes, rounded up to the sixteen-byte block of
    // CryptProtectMemory: 14 + 2 fills 16 exactly, 15 + 2 = 17 needs 32, and an empty record still
    // takes 16.
    const std::pair<std::size_t, std::size_t> cases[] = {{512, 528}, {520, 528}, {14, 16}, {15, 32}, {16, 32}, {0, 16}};
    for (const auto& [record, frame] : cases) {
        EXPECT_EQ(PipeMessage::FrameSize(record), frame) << record;
    }
}

TEST(PipeMessageFrame, ScramblingTwiceGivesTheFrameBack)
{
    std::vector<std::uint8_t> frame(528);
    std::iota(frame.begin(), frame.end(), 0);
    const auto original = frame;
    PipeMessage::Scramble(frame);
    // Rules out a Scramble that does nothing, which would also pass the second comparison.
    EXPECT_NE(frame, original);
    PipeMessage::Scramble(frame);
    EXPECT_EQ(frame, original);
}

TEST_F(PipeMessageTest, AnEncodedRecordUnprotectsToItself)
{
    std::vector<std::uint8_t> record(520, 0);
    PutU32(record, 0, 520);
    PutU32(record, 4, 14);
    auto buffer = PipeMessage::Encode(record);
    // The buffer is sixteen bytes longer than the 528-byte frame, and Unprotect is given the frame
    // alone.
    ASSERT_EQ(buffer.size(), 544u);
    std::span<std::uint8_t> frame(buffer.data(), 528);
    ASSERT_TRUE(PipeMessage::Unprotect(frame));
    EXPECT_TRUE(std::equal(record.begin(), record.end(), frame.begin()));
}

TEST_F(PipeMessageTest, AnyChangedByteMakesTheFrameInvalid)
{
    // With 14 bytes there is no padding: 0, 5 and 13 lie in the record, 14 and 15 are the
    // checksum.
    std::vector<std::uint8_t> record(14, 7);
    for (std::size_t at : {0u, 5u, 13u, 14u, 15u}) {
        auto buffer = PipeMessage::Encode(record);
        std::span<std::uint8_t> frame(buffer.data(), 16);
        // The bit is flipped beneath both layers, which are then put back, so the frame still
        // unprotects and only the checksum can refuse it.
        ASSERT_TRUE(Platform::CryptUnprotectMemory(frame.data(), 16, Platform::CRYPTPROTECTMEMORY_CROSS_PROCESS));
        PipeMessage::Scramble(frame);
        frame[at] ^= 0x01;
        PipeMessage::Scramble(frame);
        ASSERT_TRUE(Platform::CryptProtectMemory(frame.data(), 16, Platform::CRYPTPROTECTMEMORY_CROSS_PROCESS));
        EXPECT_FALSE(PipeMessage::Unprotect(frame)) << "byte " << at;
    }
}

TEST_F(PipeMessageTest, EmptyOrUnroundedFramesAndFailedUnprotectionAreInvalid)
{
    std::vector<std::uint8_t> empty;
    EXPECT_FALSE(PipeMessage::Unprotect(empty));
    std::vector<std::uint8_t> odd(17, 0);
    EXPECT_FALSE(PipeMessage::Unprotect(odd));
    auto buffer = PipeMessage::Encode(std::vector<std::uint8_t>(14, 1));
    // The frame was made while protection worked, so the refusal comes from the failed
    // unprotection and not from a bad frame.
    Platform::SetMemoryProtectionKnobForTest(Platform::MemoryProtectionKnob::Fails);
    EXPECT_FALSE(PipeMessage::Unprotect(std::span<std::uint8_t>(buffer.data(), 16)));
}

TEST_F(PipeMessageTest, WithoutProtectionNoFrameIsMade)
{
    // Encode reports failure through an empty buffer, so a caller has to check for that before
    // taking a frame out of it.
    for (auto knob : {Platform::MemoryProtectionKnob::Missing, Platform::MemoryProtectionKnob::Fails}) {
        Platform::SetMemoryProtectionKnobForTest(knob);
        EXPECT_TRUE(PipeMessage::Encode(std::vector<std::uint8_t>(520, 1)).empty());
    }
}

TEST_F(PipeMessageTest, Crypt32IsLoadedOnceFromTheSystemFolder)
{
    for (int i = 0; i < 3; ++i) {
        auto buffer = PipeMessage::Encode(std::vector<std::uint8_t>(14, 1));
        ASSERT_TRUE(PipeMessage::Unprotect(std::span<std::uint8_t>(buffer.data(), 16)));
    }
    const auto log = Platform::ModuleLoadLog();
    ASSERT_EQ(std::count_if(log.begin(), log.end(), [](const auto& r) { return r.requested == "Crypt32.dll"; }), 1);
    EXPECT_EQ(log.back().scope, Platform::LoadScope::SystemFolder);
}

// A server that reads one message and answers with `answer` (nothing when empty).
class OneAnswerServer {
public:
    OneAnswerServer(std::string_view name, std::vector<std::uint8_t> answer)
        : server_(Platform::NamedPipeServer::Create(name, Platform::PipeMode::Message))
    {
        // Started in the body, when received_ already holds false; the answer is captured by value
        // because the thread outlives the parameter.
        thread_ = std::thread([this, answer] {
            auto connection = server_->Accept(Platform::kPipeWaitForever);
            if (!connection) {
                return;
            }
            std::vector<std::uint8_t> buffer(1024);
            std::size_t read = 0;
            received_ = connection->Read(buffer, read) && read > 0;
            // A client that refused this server has gone before any answer.
            static_cast<void>(connection->Write(answer));
        });
    }
    ~OneAnswerServer() { Finish(); }
    bool Received()
    {
        // The join makes received_ final, which is why a plain bool is enough.
        Finish();
        return received_;
    }

private:
    void Finish()
    {
        // Stop comes before the join because the thread may be waiting in Accept without a limit.
        // Finish can run twice, from Received and from the destructor, and joinable covers the
        // second run.
        server_->Stop();
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    std::unique_ptr<Platform::NamedPipeServer> server_;
    std::thread thread_;
    bool received_ = false;
};

TEST_F(PipeMessageTest, AnEmptyReplyLeavesTheRecordUntouched)
{
    OneAnswerServer server("\\\\.\\pipe\\Answers", {});
    std::vector<std::uint8_t> record(512, 3);
    std::size_t size = 0;
    // One buffer is both request and reply, so a failed exchange must not write into it.
    EXPECT_FALSE(PipeMessage::Exchange("\\\\.\\pipe\\Answers", record, record, size));
    EXPECT_EQ(record, std::vector<std::uint8_t>(512, 3));
}

TEST_F(PipeMessageTest, AnotherServingProcessIsSentNothing)
{
    OneAnswerServer server("\\\\.\\pipe\\Answers", {});
    std::vector<std::uint8_t> record(512, 3);
    std::size_t size = 0;
    // The last argument is the process id the server must have; this process serves the pipe, so
    // its own id plus one can never match.
    EXPECT_FALSE(PipeMessage::Exchange("\\\\.\\pipe\\Answers", record, record, size,
                                       static_cast<std::uint32_t>(::getpid()) + 1));
    EXPECT_FALSE(server.Received());
}

TEST(PipeRecordFields, AccessOutsideTheRecordDoesNothing)
{
    std::vector<std::uint8_t> record(20, 0);
    // Four bytes at 18 would end at 22 in a 20-byte record, so neither the write nor the read
    // takes place.
    PutU32(record, 18, 0xFFFFFFFF);
    EXPECT_EQ(GetU32(record, 18), 0u);
    EXPECT_EQ(GetU32(record, 100), 0u);
    PutText(record, 10, 20, "x");
    EXPECT_EQ(GetText(record, 10, 20), "");
    // A six-byte field keeps five letters and a closing zero, here at byte 9.
    PutText(record, 4, 6, "too long for the field");
    EXPECT_EQ(GetText(record, 4, 6), "too l");
    EXPECT_EQ(record[9], 0);
}

} // namespace
} // namespace Lumira
