/*
 * Checks that NextRandom repeats its draws for a given seed and keeps to its range. Draws collects
 * a series, so that two runs can be compared as a whole.
 */
#include "Platform/core/RandomNumber.h"
#include "Platform/core/ProcessReset.h"

#include <gtest/gtest.h>

#include <vector>

namespace Platform {
namespace {

std::vector<std::int32_t> Draws(int count)
{
    std::vector<std::int32_t> draws;
    for (int i = 0; i < count; ++i) {
        draws.push_back(NextRandom(0, 999));
    }
    return draws;
}

TEST(RandomNumberTest, OneSeedRepeatsItsDrawsAndEveryDrawIsInRange)
{
    SeedRandomForTest(7);
    const auto first = Draws(200);
    SeedRandomForTest(7);
    EXPECT_EQ(Draws(200), first);
    for (const auto n : first) {
        EXPECT_GE(n, 0);
        EXPECT_LE(n, 999);
    }
    // Guards against a seed that is ignored: a fixed series would pass the comparison above but
    // not this one.
    SeedRandomForTest(8);
    EXPECT_NE(Draws(200), first);
    ResetProcessState();
}

TEST(RandomNumberTest, ASingleValueRangeAndAnEmptyOne)
{
    // Both ends belong to the range, so 5 to 5 leaves one possible value, while 6 to 5 holds none
    // and throws.
    EXPECT_EQ(NextRandom(5, 5), 5);
    EXPECT_THROW(NextRandom(6, 5), std::invalid_argument);
}

} // namespace
} // namespace Platform
