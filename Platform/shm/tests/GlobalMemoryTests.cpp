/*
 * Checks movable global memory blocks: zeroed allocation, growth, counted locks, stale handles and
 * forced allocation failure. A block is reached through its handle, and its pointer is good only
 * while locked, so the tests unlock before growing and lock again afterwards.
 */
#include "Platform/shm/GlobalMemory.h"

#include "Platform/core/LastError.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Platform {
namespace {

TEST(GlobalMemoryTest, AMovableZeroedBlockGrowsWithZeroesAndKeepsItsBytes)
{
    HGLOBAL memory = GlobalAlloc(GHND, 9600);
    ASSERT_TRUE(memory);
    EXPECT_EQ(GlobalSize(memory), 9600u);
    auto* bytes = static_cast<std::uint8_t*>(GlobalLock(memory));
    ASSERT_TRUE(bytes);
    for (std::size_t i = 0; i < 9600; ++i) {
        ASSERT_EQ(bytes[i], 0) << i;
    }
    std::memset(bytes, 0xAB, 9600);

    // Locked, it cannot move under the pointer.
    EXPECT_EQ(GlobalReAlloc(memory, 19200, GMEM_MOVEABLE | GMEM_ZEROINIT), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(GlobalSize(memory), 9600u);

    // A marker value, so that ERROR_SUCCESS below must come from GlobalUnlock. It returns false
    // when the last lock goes, and only the last error tells this from a failure.
    SetLastError(0xDEAD);
    EXPECT_FALSE(GlobalUnlock(memory));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    ASSERT_EQ(GlobalReAlloc(memory, 19200, GMEM_MOVEABLE | GMEM_ZEROINIT), memory);
    EXPECT_EQ(GlobalSize(memory), 19200u);
    // The handle stays the same but the bytes may have moved, so the pointer is fetched anew. Byte
    // 9599 is the last old one, 9600 the first added.
    bytes = static_cast<std::uint8_t*>(GlobalLock(memory));
    EXPECT_EQ(bytes[9599], 0xAB);
    EXPECT_EQ(bytes[9600], 0);
    EXPECT_EQ(bytes[19199], 0);
    GlobalUnlock(memory);
    EXPECT_EQ(GlobalFree(memory), nullptr);
}

TEST(GlobalMemoryTest, LocksCountAndHandlesAreChecked)
{
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 16);
    ASSERT_TRUE(GlobalLock(memory));
    ASSERT_TRUE(GlobalLock(memory));
    // Two locks: the first unlock leaves one and returns true, the second leaves none and returns
    // false, the third had nothing to undo.
    EXPECT_TRUE(GlobalUnlock(memory));
    EXPECT_FALSE(GlobalUnlock(memory));
    EXPECT_FALSE(GlobalUnlock(memory));
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);

    ASSERT_EQ(GlobalFree(memory), nullptr);
    EXPECT_EQ(GlobalLock(memory), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // GlobalFree returns null on success and hands the handle back on failure.
    EXPECT_EQ(GlobalFree(memory), memory);
    EXPECT_EQ(GlobalSize(memory), 0u);
    EXPECT_EQ(GlobalReAlloc(memory, 32, GMEM_MOVEABLE), nullptr);
}

TEST(GlobalMemoryTest, TheFailureKnobRefusesAllocationAndGrowth)
{
    HGLOBAL memory = GlobalAlloc(GHND, 16);
    ASSERT_TRUE(memory);
    SetGlobalAllocFailureForTest(true);
    EXPECT_EQ(GlobalAlloc(GHND, 16), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(GlobalReAlloc(memory, 32, GMEM_MOVEABLE | GMEM_ZEROINIT), nullptr);
    // A refused growth leaves the old block valid at its old size, ready for the retry below.
    EXPECT_EQ(GlobalSize(memory), 16u);
    SetGlobalAllocFailureForTest(false);
    EXPECT_EQ(GlobalReAlloc(memory, 32, GMEM_MOVEABLE | GMEM_ZEROINIT), memory);
    GlobalFree(memory);
}

} // namespace
} // namespace Platform
