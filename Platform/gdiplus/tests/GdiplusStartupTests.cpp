/*
 * Checks that startup and its notification hook each hand out a token that stays counted until it
 * is given back, and that a refused startup leaves none counted.
 */
#include "Platform/gdiplus/GdiplusStartup.h"

#include <gtest/gtest.h>

namespace Platform::Gdiplus {
namespace {

TEST(GdiplusStartupTest, TokensLiveUntilShutDownAndUnhooked)
{
    GdiplusStartupInput input;
    input.SuppressBackgroundThread = TRUE;
    GdiplusStartupOutput output;
    ULONG_PTR token = 0;
    ASSERT_EQ(GdiplusStartup(&token, &input, &output), Ok);
    ULONG_PTR hook = 0;
    ASSERT_EQ(output.NotificationHook(&hook), Ok);
    EXPECT_EQ(LiveStartupTokens(), 1u);
    EXPECT_EQ(LiveHookTokens(), 1u);
    output.NotificationUnhook(hook);
    GdiplusShutdown(token);
    EXPECT_EQ(LiveStartupTokens(), 0u);
    EXPECT_EQ(LiveHookTokens(), 0u);
}

TEST(GdiplusStartupTest, OtherVersionsAndAMissingOutputWithoutTheThreadAreRefused)
{
    ULONG_PTR token = 0;
    GdiplusStartupInput input;
    input.GdiplusVersion = 2;
    EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), InvalidParameter);
    input.GdiplusVersion = 1;
    // The version is back at 1, so this second refusal can come only from the null output together
    // with the suppressed thread.
    input.SuppressBackgroundThread = TRUE;
    EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), InvalidParameter);
    EXPECT_EQ(LiveStartupTokens(), 0u);
}

} // namespace
} // namespace Platform::Gdiplus
