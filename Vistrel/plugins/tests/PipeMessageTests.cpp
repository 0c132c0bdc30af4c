/*
 * Checks how a record becomes a pipe frame and back. Encode adds a checksum, scrambles the frame
 * and protects its memory; Unprotect undoes this in place and rejects a frame that does not check
 * out. The last test covers the field helpers that read and write inside a record.
 */
#include "Vistrel/plugins/PipeMessage.h"

#include "Platform/shm/MemoryProtection.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <numeric>

namespace Lumira {
namespace {

// Encode and Unprotect need the crypt module, so tests that use them take this fixture. The
// destructor puts the protection knob back even when a test stops early.
class PipeMessageTest : public Platform::Testing::PlatformTest {
protected:
    PipeMessageTest() { Platform::InstallCrypt32Module(); }
    ~PipeMessageTest() override { Platform::SetMemoryProtectionKnobForTest(Platform::MemoryProtectionKnob::Normal); }
};

TEST(PipeMessageFrame, SizesRoundToSixteenWithRoomForTheChecksum)
{
    // The frame is the record plus two checksum bytes, rounded up to 16: 14 + 2 fits 16 exactly,
    // 15 + 2 = 17 needs 32, and 520 + 2 = 522 needs 528.
    const std::pair<std::size_t, std::size_t> cases[] = {{512, 528}, {520, 528}, {14, 16}, {15, 32}, {16, 32}, {0, 16}};
    for (const auto& [record, frame] : cases) {
        EXPECT_EQ(PipeMessage::FrameSize(record), frame) << record;
    }
}

TEST(PipeMessageFrame, ScramblingTwiceGivesTheFrameBack)
{
    std::vector<std::uint8_t> frame(528);
    // The bytes count up and wrap after 255, so moved or unchanged bytes would show.
    std::iota(frame.begin(), frame.end(), 0);
    const auto original = frame;
    PipeMessage::Scramble(frame);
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
    ASSERT_EQ(buffer.size(), 544u);
    // The buffer is 16 bytes longer than the frame; only the first 528 belong to it and go to
    // Unprotect.
    std::span<std::uint8_t> frame(buffer.data(), 528);
    ASSERT_TRUE(PipeMessage::Unprotect(frame));
    EXPECT_TRUE(std::equal(record.begin(), record.end(), frame.begin()));
}

TEST_F(PipeMessageTest, AnyChangedByteMakesTheFrameInvalid)
{
    std::vector<std::uint8_t> record(14, 7);
    // A 14-byte record fills its 16-byte frame without padding: 0, 5 and 13 are record bytes, 14
    // and 15 the checksum.
    for (std::size_t at : {0u, 5u, 13u, 14u, 15u}) {
        auto buffer = PipeMessage::Encode(record);
        std::span<std::uint8_t> frame(buffer.data(), 16);
        ASSERT_TRUE(Platform::CryptUnprotectMemory(frame.data(), 16, Platform::CRYPTPROTECTMEMORY_CROSS_PROCESS));
        // Both layers are taken off, one bit is flipped in the plain frame, and the layers go back
        // on in reverse order. Unprotection thus still succeeds and only the checksum can reject
        // the frame.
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
    // The frame is valid here; it is the unprotection call that now fails.
    Platform::SetMemoryProtectionKnobForTest(Platform::MemoryProtectionKnob::Missing);
    EXPECT_FALSE(PipeMessage::Unprotect(std::span<std::uint8_t>(buffer.data(), 16)));
}

TEST(PipeRecordFields, AccessOutsideTheRecordDoesNothing)
{
    std::vector<std::uint8_t> record(20, 0);
    // Four bytes from offset 18 would end at 22, past the 20-byte record, so nothing is written
    // and the read gives 0.
    PutU32(record, 18, 0xFFFFFFFF);
    EXPECT_EQ(GetU32(record, 18), 0u);
    EXPECT_EQ(GetU32(record, 100), 0u);
    PutText(record, 10, 20, "x");
    EXPECT_EQ(GetText(record, 10, 20), "");
    // The six-byte field at 4 keeps five characters, and byte 9 stays 0 as the terminator.
    PutText(record, 4, 6, "too long for the field");
    EXPECT_EQ(GetText(record, 4, 6), "too l");
    EXPECT_EQ(record[9], 0);
}

} // namespace
} // namespace Lumira
