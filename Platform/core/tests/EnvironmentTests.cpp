/*
 * Checks reading, setting and removing environment variables through the Platform functions. An
 * optional keeps "not set" apart from "set to an empty text", and passing nullopt removes a
 * variable. Names match in any case, but an exact spelling is preferred.
 */
#include "Platform/core/Environment.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace {

class EnvironmentTest : public Platform::Testing::PlatformTest {};

TEST_F(EnvironmentTest, SetValueIsReadBackAndRemoved)
{
    // Shows that the variable is absent at first, so the value read below can only come from the
    // call after this one.
    EXPECT_FALSE(Platform::GetEnvironmentVariable("LumiraLOG").has_value());
    Platform::SetEnvironmentVariableForTest("LumiraLOG", "3");
    EXPECT_EQ(Platform::GetEnvironmentVariable("LumiraLOG"), "3");
    Platform::SetEnvironmentVariableForTest("LumiraLOG", std::nullopt);
    EXPECT_FALSE(Platform::GetEnvironmentVariable("LumiraLOG").has_value());
}

TEST_F(EnvironmentTest, EmptyValueIsSetNotAbsent)
{
    Platform::SetEnvironmentVariableForTest("PRINTD", "");
    EXPECT_EQ(Platform::GetEnvironmentVariable("PRINTD"), "");
}

TEST_F(EnvironmentTest, NameIsCaseInsensitiveAndExactSpellingWins)
{
    Platform::SetEnvironmentVariableForTest("LUMIRALOG", "upper");
    EXPECT_EQ(Platform::GetEnvironmentVariable("LumiraLOG"), "upper");
    // Adds a second variable beside LUMIRALOG and does not overwrite it: each exact spelling then
    // finds its own value, "exact" and "upper".
    Platform::SetEnvironmentVariableForTest("LumiraLOG", "exact");
    EXPECT_EQ(Platform::GetEnvironmentVariable("LumiraLOG"), "exact");
    EXPECT_EQ(Platform::GetEnvironmentVariable("LUMIRALOG"), "upper");
    Platform::SetEnvironmentVariableForTest("lumiralog", std::nullopt); // removes every spelling
    EXPECT_FALSE(Platform::GetEnvironmentVariable("LumiraLOG").has_value());
    EXPECT_FALSE(Platform::GetEnvironmentVariable("LUMIRALOG").has_value());
}

class BadNameTest : public ::testing::TestWithParam<std::string> {};

TEST_P(BadNameTest, IsNeverFoundNorSet)
{
    Platform::SetEnvironmentVariableForTest(GetParam(), "x");
    EXPECT_FALSE(Platform::GetEnvironmentVariable(GetParam()).has_value());
}

// The length 3 is given because a string built from the bare literal would end at the zero byte
// and become "A", an ordinary name.
INSTANTIATE_TEST_SUITE_P(Table, BadNameTest,
                         ::testing::Values(std::string(), std::string("A=B"), std::string("A\0B", 3)));

} // namespace
