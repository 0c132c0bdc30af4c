/*
 * Publishes data through the shared-memory writer and reads it back the way a consumer would. A
 * writer collects records in a buffer that grows, and Open then takes the named lock and publishes
 * the buffer with a checksum in its last byte, scrambled and then protected. ReadPublished goes
 * the other way, unprotecting first and unscrambling second, so the tests compare plain bytes. The
 * remaining tests cover what Open does when the block is too small, the lock is taken or the
 * protection library is absent.
 */
#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/shm/SharedMemoryScramble.h"
#include "Vistrel/core/shm/SharedMemoryWriter2.h"
#include "Vistrel/core/tests/PublishedBlock.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/shm/FileMapping.h"
#include "Platform/shm/MemoryProtection.h"
#include "Platform/shm/NamedMutex.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Lumira {
namespace {

using Testing::ReadPublished;

class SharedMemoryWriterTest : public Platform::Testing::PlatformTest {
protected:
    // Protection is looked up in Crypt32.dll, so the module has to be in place before a test calls
    // Open or ReadPublished.
    void SetUp() override { Platform::InstallCrypt32Module(); }
    void TearDown() override { Platform::ResetModulesForTest(); }
};

TEST_F(SharedMemoryWriterTest, AFiveByteBlockReadsBackZeroFilledWithItsChecksumInTheLastByte)
{
    SharedMemoryWriter2 writer;
    writer.WriteUInt16(0x0201);
    const std::uint8_t rest[]{3, 4, 5};
    // 0x0201 went in low byte first as 1, 2, so these three bytes continue the run to 1, 2, 3, 4,
    // 5. Their sum is the 15 expected in the checksum byte.
    writer.WriteBytes(rest);
    EXPECT_EQ(writer.GetUsedLength(), 5);
    writer.Open("Lumira_ContextMenu");
    ASSERT_TRUE(writer.IsPublished());

    auto block = ReadPublished("Lumira_ContextMenu");
    ASSERT_TRUE(block);
    ASSERT_EQ(block->size(), 9600u);
    EXPECT_EQ(std::vector<std::uint8_t>(block->begin(), block->begin() + 5), (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    // The range stops one short of the end because the last byte holds the checksum, not fill.
    EXPECT_TRUE(std::all_of(block->begin() + 5, block->end() - 1, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(block->back(), 15);
    EXPECT_EQ(block->back(), BlockChecksum(*block));
}

TEST_F(SharedMemoryWriterTest, RecordsAreLittleEndianAndWideStringsEndInAZeroUnit)
{
    SharedMemoryWriter writer;
    writer.WriteUInt32(0x11223344);
    // The explicit length of 6 keeps the embedded zero in the view. The writer stops at it, so
    // "cut" is dropped and the record is 'A', 'b' and a zero unit, 6 bytes.
    writer.WriteWString(std::u16string_view(u"Ab\0cut", 6));
    // A missing string still writes its zero unit, 2 bytes, which brings the total to 4 + 6 + 2 =
    // 12.
    writer.WriteWString(std::nullopt);
    const std::vector<std::uint8_t> expected{0x44, 0x33, 0x22, 0x11, 'A', 0, 'b', 0, 0, 0, 0, 0};
    auto buffer = writer.Buffer();
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + 12), expected);
    EXPECT_EQ(writer.GetUsedLength(), 12);
}

// The capacity is the initial 9600 plus the size written, rounded up to a multiple of 16. For
// 12345 bytes that is 9600 + 12352 = 21952. Exactly one of units and bytes is nonzero in each
// case.
struct GrowthCase {
    const char* what;
    std::size_t units;  // a wide string of that many units, or
    std::size_t bytes;  // a byte block of that size
    std::int32_t capacity;
};

class SharedMemoryGrowth : public SharedMemoryWriterTest, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(SharedMemoryGrowth, GrowsInWholeProtectionBlocksAndStillPublishesProtected)
{
    const GrowthCase& c = GetParam();
    SharedMemoryWriter writer;
    if (c.units != 0) {
        writer.WriteWString(std::u16string(c.units, u'x'));
    } else {
        writer.WriteBytes(std::vector<std::uint8_t>(c.bytes, 0xAB));
    }
    EXPECT_EQ(writer.GetCapacity(), c.capacity);
    // CryptProtectMemory accepts only sizes that are multiples of 16 bytes, so a capacity off that
    // grid could not be protected.
    EXPECT_EQ(writer.GetCapacity() % 16, 0);
    writer.Open("Grown");
    auto block = ReadPublished("Grown");
    ASSERT_TRUE(block);
    EXPECT_EQ(block->size(), static_cast<std::size_t>(c.capacity));
    EXPECT_EQ(block->back(), BlockChecksum(*block));
    EXPECT_EQ((*block)[0], c.units != 0 ? 'x' : 0xAB);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedMemoryGrowth,
    ::testing::Values(GrowthCase{"TwentyThousandBytes", 0, 20000, 29600},
                      GrowthCase{"OneByteMoreThanTheBuffer", 0, 9601, 19216},
                      // A text of 9602 bytes grows by its size, rounded up to 9616.
                      GrowthCase{"TextLargerThanAStep", 4801, 0, 19216},
                      GrowthCase{"ByteBlockOfAnOddSize", 0, 12345, 21952}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(SharedMemoryWriterTest, AValueThatDoesNotFitGrowsTheBufferByOneStep)
{
    SharedMemoryWriter writer;
    writer.WriteBytes(std::vector<std::uint8_t>(9598, 1));
    EXPECT_EQ(writer.GetCapacity(), 9600);
    // 9598 + 4 = 9602 is two bytes over the 9600 available. The buffer grows by a full step of
    // 9600, and the value stays in one piece across the old end.
    writer.WriteUInt32(0x04030201);
    EXPECT_EQ(writer.GetCapacity(), 19200);
    EXPECT_EQ(writer.GetUsedLength(), 9602);
    EXPECT_EQ(writer.Buffer()[9598], 0x01);
    EXPECT_EQ(writer.Buffer()[9601], 0x04);
    EXPECT_EQ(writer.Buffer()[9602], 0x00);
}

TEST_F(SharedMemoryWriterTest, AnExistingSmallerBlockIsLeftAloneInsteadOfWrittenPast)
{
    // The handle stays open for the whole test, so Open meets this 4096-byte block instead of
    // making its own of 9600.
    auto small = Platform::FileMapping::Create("Small", 4096);
    ASSERT_TRUE(small);
    SetDebugLogLevel(ErrorLogLevel);
    // The capture has to exist before Open runs, or the message it looks for would be missed.
    Platform::DebugCapture capture;
    SharedMemoryWriter writer;
    writer.WriteUInt32(0xFFFFFFFF);
    writer.Open("Small");

    EXPECT_FALSE(writer.IsPublished());
    auto view = small->Map(Platform::ViewAccess::Read);
    ASSERT_TRUE(view);
    EXPECT_TRUE(std::all_of(view.Bytes(), view.Bytes() + view.Size(), [](std::uint8_t b) { return b == 0; }));
    auto lines = capture.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "[SharedMemoryWriter::Open] the existing block holds 4096 bytes, fewer than the 9600 to "
                        "publish; nothing written."),
              lines.end());
}

TEST_F(SharedMemoryWriterTest, ALockHeldPastTenSecondsMeansNothingIsPublished)
{
    std::promise<void> held;
    std::promise<void> release;
    // A Windows mutex can be taken again by the thread that owns it, so the lock must be held by a
    // second thread for Open to be kept waiting.
    std::thread holder([&] {
        auto mutex = Platform::NamedMutex::Create("Busy_locker");
        EXPECT_EQ(mutex->Wait(INFINITE), WAIT_OBJECT_0);
        held.set_value();
        release.get_future().wait();
        mutex->Release();
    });
    // Open must not start until the holder owns the lock, otherwise it could win the race and
    // publish.
    held.get_future().wait();
    SharedMemoryWriter writer;
    writer.WriteUInt16(7);
    const auto before = TestClock().TickCount64();
    // With auto-advance the timed wait runs out on the test clock, so the elapsed time is measured
    // there too.
    TestClock().SetAutoAdvance(true);
    writer.Open("Busy");
    TestClock().SetAutoAdvance(false);
    // The holder waits for this promise, so joining first would block forever.
    release.set_value();
    holder.join();

    EXPECT_GE(TestClock().TickCount64() - before, 10000u);
    EXPECT_FALSE(writer.IsPublished());
    EXPECT_EQ(Platform::FileMapping::Open("Busy"), nullptr);
}

TEST_F(SharedMemoryWriterTest, WithoutTheProtectionLibraryTheBlockIsPublishedScrambledOnly)
{
    Platform::SetMemoryProtectionKnobForTest(Platform::MemoryProtectionKnob::Missing);
    SharedMemoryWriter writer;
    writer.WriteUInt16(0x0102);
    writer.Open("Plain");
    Platform::SetMemoryProtectionKnobForTest(Platform::MemoryProtectionKnob::Normal);

    // Passing false skips the unprotect step, since this block was scrambled but not protected.
    auto block = ReadPublished("Plain", false);
    ASSERT_TRUE(block);
    EXPECT_EQ((*block)[0], 0x02);
    EXPECT_EQ((*block)[1], 0x01);
    EXPECT_EQ(block->back(), BlockChecksum(*block));
}

TEST_F(SharedMemoryWriterTest, TheProtectionLibraryIsLoadedFromTheSystemFolderOnly)
{
    SharedMemoryWriter writer;
    writer.WriteUInt16(1);
    writer.Open("Scoped");
    auto log = Platform::ModuleLoadLog();
    // An empty log would let the loop below pass without checking anything.
    ASSERT_FALSE(log.empty());
    for (const auto& record : log) {
        EXPECT_EQ(record.requested, "Crypt32.dll");
        EXPECT_EQ(record.scope, Platform::LoadScope::SystemFolder);
    }
}

TEST_F(SharedMemoryWriterTest, ARewoundWriterPublishesTheNewDataOverTheOldBlock)
{
    SharedMemoryWriter writer;
    writer.WriteUInt32(0xAAAAAAAA);
    writer.Open("Again");
    // Rewind moves the write position back to the start but keeps the buffer's bytes. After AA AA
    // AA AA, writing 0x0B0A gives 0A 0B AA AA.
    writer.Rewind();
    writer.WriteUInt16(0x0B0A);
    writer.Open("Again");
    ASSERT_TRUE(writer.IsPublished());
    auto block = ReadPublished("Again");
    ASSERT_TRUE(block);
    // Past the new record the old one's plain bytes, then zeros: nothing of the last publication's scramble.
    std::vector<std::uint8_t> expected(block->size(), 0);
    expected[0] = 0x0A;
    expected[1] = 0x0B;
    expected[2] = 0xAA;
    expected[3] = 0xAA;
    // The checksum is taken while the last byte is still zero, and it matches the published one
    // because that byte does not count towards it.
    expected.back() = BlockChecksum(expected);
    EXPECT_EQ(*block, expected);
}

// ReadPublished relies on this property, as it calls the same ScrambleBlock to undo the scramble.
TEST(SharedMemoryScramble, IsItsOwnInverseAndDependsOnThePosition)
{
    std::vector<std::uint8_t> block(100, 0x00);
    ScrambleBlock(block);
    // Both bytes started as zero, so a difference can come only from their positions, and it shows
    // that the pattern does not simply repeat every 32 bytes.
    EXPECT_NE(block[0], block[32]);
    EXPECT_NE(std::count(block.begin(), block.end(), 0x00), 100);
    ScrambleBlock(block);
    EXPECT_EQ(block, std::vector<std::uint8_t>(100, 0x00));
}

} // namespace
} // namespace Lumira
