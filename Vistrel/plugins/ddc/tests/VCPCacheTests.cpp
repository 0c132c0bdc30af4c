/*
 * Checks how the cache settles reads and writes that arrive out of order. Updates carry a sequence
 * number, and one older than the entry is dropped. The tests mostly pass these numbers by hand, so
 * a late read can be played through without threads or waiting. An update reports a change only
 * when it was accepted and altered the stored values.
 */
#include "Vistrel/plugins/ddc/VCPCache.h"

#include "Vistrel/core/features/VcpCodes.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <climits>

namespace Lumira {
namespace {

constexpr std::uint32_t D = 0x10001;

// The -1 defaults serve as the sign that the cache holds nothing for a code.
struct Entry {
    std::int32_t minimum = -1, maximum = -1, current = -1;
    bool read = false;
};

Entry Read(const VCPCache& cache, std::int32_t code)
{
    Entry entry;
    // Get returns false for an entry known only from a write, yet still fills in the current
    // value, so both are kept.
    entry.read = cache.Get(D, code, entry.minimum, entry.maximum, entry.current);
    return entry;
}

class VCPCacheTest : public Platform::Testing::PlatformTest {
protected:
    VCPCache cache_;
};

TEST_F(VCPCacheTest, AReadOlderThanAWriteKeepsTheWrittenValue)
{
    ASSERT_TRUE(cache_.UpdateFromWrite(D, 0x10, 70, 11));
    // Number 10 is older than the write's 11, so the 40 is dropped and the entry is not marked as
    // read either.
    EXPECT_EQ(cache_.UpdateFromRead(D, 0x10, 0, 100, 40, 10), 0);
    const Entry entry = Read(cache_, 0x10);
    EXPECT_FALSE(entry.read);
    EXPECT_EQ(entry.current, 70);
}

TEST_F(VCPCacheTest, AWriteOfTheSameValueTakesTheNewSequence)
{
    cache_.UpdateFromWrite(D, 0x10, 70, 5);
    // No change is reported, but 9 must still replace 5. Otherwise the read numbered 7 would pass
    // as newer and bring back 40.
    EXPECT_FALSE(cache_.UpdateFromWrite(D, 0x10, 70, 9));
    // A read taken between the two writes is now older than the entry.
    EXPECT_EQ(cache_.UpdateFromRead(D, 0x10, 0, 100, 40, 7), 0);
    EXPECT_EQ(Read(cache_, 0x10).current, 70);
}

TEST_F(VCPCacheTest, AReadWithTheSameValuesIsNoChangeButMarksRead)
{
    EXPECT_NE(cache_.UpdateFromRead(D, 0x10, 0, 100, 40, 1), 0);
    EXPECT_EQ(cache_.UpdateFromRead(D, 0x10, 0, 100, 40, 2), 0);
    cache_.UpdateFromWrite(D, 0x12, 30, 3);
    EXPECT_FALSE(Read(cache_, 0x12).read);
    EXPECT_EQ(cache_.UpdateFromRead(D, 0x12, 0, 0, 30, 4), 0);
    EXPECT_TRUE(Read(cache_, 0x12).read);
}

TEST_F(VCPCacheTest, PseudoPresetCodeLandsOnColourPreset)
{
    cache_.UpdateFromWrite(D, VcpCode::UserColorPreset, 2, 1);
    // The value 2 is stored as 0x0C under code 0x14, while 5 goes through as it is. Nothing is
    // kept under the pseudo code itself.
    EXPECT_EQ(Read(cache_, 0x14).current, 0x0C);
    cache_.UpdateFromWrite(D, VcpCode::UserColorPreset, 5, 2);
    EXPECT_EQ(Read(cache_, 0x14).current, 5);
    EXPECT_EQ(Read(cache_, VcpCode::UserColorPreset).current, -1);
}

TEST_F(VCPCacheTest, NumbersPastTheWrapAreNewer)
{
    VCPCache::ResetSequence(INT32_MAX - 2);
    const std::int64_t before = VCPCache::NextSequence();
    const std::int64_t largest = VCPCache::NextSequence();
    const std::int64_t wrapped = VCPCache::NextSequence();
    EXPECT_EQ(largest, INT32_MAX);
    EXPECT_EQ(wrapped, INT32_MIN);
    // A plain comparison would rank INT32_MIN below INT32_MAX and reject every update after the
    // wrap.
    EXPECT_TRUE(VCPCache::IsNewer(wrapped, largest));
    EXPECT_TRUE(VCPCache::IsNewer(largest, before));
    EXPECT_FALSE(VCPCache::IsNewer(largest, largest));

    cache_.UpdateFromWrite(D, 0x10, 1, largest);
    EXPECT_TRUE(cache_.UpdateFromWrite(D, 0x10, 2, wrapped));
}

TEST_F(VCPCacheTest, DisabledIgnoresUpdatesButAnswersReads)
{
    cache_.UpdateFromRead(D, 0x10, 0, 100, 40, 1);
    cache_.SetEnabled(false);
    EXPECT_FALSE(cache_.UpdateFromWrite(D, 0x10, 90, 2));
    // A disabled cache creates no entry for a new code, while the 40 stored earlier can still be
    // fetched.
    EXPECT_EQ(cache_.UpdateFromRead(D, 0x12, 0, 100, 10, 3), 0);
    const Entry entry = Read(cache_, 0x10);
    EXPECT_TRUE(entry.read);
    EXPECT_EQ(entry.current, 40);
    EXPECT_EQ(Read(cache_, 0x12).current, -1);
}

} // namespace
} // namespace Lumira
