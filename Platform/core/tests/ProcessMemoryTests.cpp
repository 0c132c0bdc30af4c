#include "Platform/core/ProcessMemory.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

[[maybe_unused]] void* Touched(std::size_t bytes)
{
    void* block = std::malloc(bytes);
    if (block != nullptr) {
        std::memset(block, 0x5A, bytes);
    }
    return block;
}

// A picture-sized block freed first would have raised glibc's threshold past
// the next one, which then stays in the thread's arena after it is freed.
TEST(ProcessMemory, ABlockFreedOnAThreadGoesBackAfterALargerOneWent)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own policy";
#else
    ASSERT_TRUE(Platform::ReturnLargeBlocksToSystem());
    std::size_t mappedWhileHeld = 0;
    std::size_t mappedAfter = 0;
    std::thread([&] {
        std::free(Touched(16 * MiB));
        const std::size_t before = mallinfo2().hblkhd;
        void* surface = Touched(4 * MiB);
        ASSERT_NE(surface, nullptr);
        mappedWhileHeld = mallinfo2().hblkhd - before;
        std::free(surface);
        mappedAfter = mallinfo2().hblkhd - before;
    }).join();
    EXPECT_GE(mappedWhileHeld, 4 * MiB);
    EXPECT_EQ(mappedAfter, 0u);
#endif
}

} // namespace
