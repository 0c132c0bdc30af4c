/*
 * Checks the result of ConstantTimeEquals against a 32-character text and near misses of it, in
 * content and in length. Only the answers are tested; nothing here measures time.
 */
#include "Platform/core/ConstantTimeEquals.h"

#include <gtest/gtest.h>

#include <string>

namespace Platform {
namespace {

TEST(ConstantTimeEquals, OnlyTheSameBytesAreEqual)
{
    const std::string secret = "0123456789abcdef0123456789abcdef";
    struct Case {
        const char* what;
        std::string offered;
        bool equal;
    };
    // The "inner NUL" row swaps character 16 for a zero byte and keeps the length at 32, so a
    // comparison that stopped at a zero byte would show up.
    const Case cases[] = {
        {"same", secret, true},
        {"last character differs", secret.substr(0, 31) + "0", false},
        {"first character differs", "1" + secret.substr(1), false},
        {"one short", secret.substr(0, 31), false},
        {"one more", secret + "f", false},
        {"secret twice", secret + secret, false},
        {"empty", "", false},
        {"inner NUL", secret.substr(0, 16) + std::string(1, '\0') + secret.substr(17), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConstantTimeEquals(secret, c.offered), c.equal) << c.what;
    }
    EXPECT_TRUE(ConstantTimeEquals("", ""));
    EXPECT_FALSE(ConstantTimeEquals("", "x"));
}

} // namespace
} // namespace Platform
