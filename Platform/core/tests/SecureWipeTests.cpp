/*
 * Checks that wiping a buffer zeroes its whole allocation in place, and that the scope guard does
 * the same when its block ends. The typed tests run for a byte string, a UTF-16 string and a byte
 * vector. Each notes the data pointer and capacity before the wipe and reads the memory through
 * them afterwards, while the buffer still owns it.
 */
#include "Platform/core/SecureWipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Fills with a character other than zero, so that any element the wipe leaves out is seen.
template <class Buffer>
Buffer Filled(std::size_t size)
{
    return Buffer(size, static_cast<typename Buffer::value_type>('p'));
}

// True when every element of the allocation, the part past the size included, is zero.
template <class Buffer>
bool AllocationIsZero(const typename Buffer::value_type* data, std::size_t capacity)
{
    // Reads up to the capacity and not just to the size. An empty vector without an allocation
    // gives an empty range, which passes.
    return std::all_of(data, data + capacity, [](auto unit) { return unit == 0; });
}

template <class Buffer>
class SecureWipeTest : public ::testing::Test {};

using Buffers = ::testing::Types<std::string, std::u16string, std::vector<std::uint8_t>>;
TYPED_TEST_SUITE(SecureWipeTest, Buffers);

TYPED_TEST(SecureWipeTest, ZeroesTheWholeAllocationInPlaceAndEmptiesIt)
{
    struct Case {
        const char* what;
        std::size_t filled;
        std::size_t kept; // size left before the wipe; the rest is a stale tail
    };
    const Case cases[] = {
        {"empty", 0, 0},
        {"short", 5, 5},
        {"long", 300, 300},
        {"shrunk, stale tail past the size", 300, 10},
        {"cleared", 64, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto buffer = Filled<TypeParam>(c.filled);
        // Shrinking changes the size but not the allocation, so with 300 filled and 10 kept, old
        // characters can remain past the new end.
        buffer.resize(c.kept);
        // Taken before the wipe, to tell a buffer cleared in place from one that was swapped for a
        // new allocation.
        const auto* data = buffer.data();
        const std::size_t capacity = buffer.capacity();

        Platform::SecureWipe(buffer);

        EXPECT_TRUE(buffer.empty());
        EXPECT_EQ(buffer.data(), data) << "wiped a new buffer, not the old one";
        EXPECT_EQ(buffer.capacity(), capacity);
        EXPECT_TRUE(AllocationIsZero<TypeParam>(data, capacity));
    }
}

TYPED_TEST(SecureWipeTest, GuardWipesWhenTheScopeEndsAndWhenItIsLeftByAnException)
{
    // The same checks run for both ways out of the block, the normal end and the exception.
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "exception" : "normal end");
        auto buffer = Filled<TypeParam>(200);
        const auto* data = buffer.data();
        const std::size_t capacity = buffer.capacity();
        try {
            // Declared inside the try block, so its destructor has run by the time the checks
            // after the handler look at the buffer.
            Platform::ScopedSecureWipe wipe(buffer);
            if (throws)
                throw std::runtime_error("failed");
            // Reached only without an exception; it shows that the guard waits for the end of its
            // scope.
            EXPECT_EQ(buffer.size(), 200u) << "wiped before the scope ended";
        } catch (const std::runtime_error&) {
        }
        EXPECT_TRUE(buffer.empty());
        EXPECT_TRUE(AllocationIsZero<TypeParam>(data, capacity));
    }
}

TEST(SecureWipeOptionalTest, APresentBufferIsWipedAndStaysPresentAnAbsentOneStaysAbsent)
{
    // A hundred characters are too many for the string's inline storage, so the wipe has to reach
    // a heap allocation.
    std::optional<std::string> present(std::string(100, 'p'));
    const char* data = present->data();
    const std::size_t capacity = present->capacity();
    std::optional<std::u16string> absent;
    {
        Platform::ScopedSecureWipe wipePresent(present);
        // The guard also takes an optional without a value; it has nothing to wipe and must not
        // create one.
        Platform::ScopedSecureWipe wipeAbsent(absent);
    }
    // The wipe empties the string but leaves the optional engaged, so data still points into
    // memory the string owns.
    ASSERT_TRUE(present.has_value());
    EXPECT_TRUE(present->empty());
    EXPECT_TRUE(AllocationIsZero<std::string>(data, capacity));
    EXPECT_FALSE(absent.has_value());
}

} // namespace
