/*
 * Checks the registry of reset functions and what a reset does to the core settings. Registered
 * functions run newest first on each call of ResetProcessState, and one registered during a run
 * still runs in it. The last test changes the clock, state root, environment and log level, then
 * expects the earlier or default values back.
 */
#include "Platform/core/Clock.h"
#include "Platform/core/DebugOutput.h"
#include "Platform/core/Environment.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/StateRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(ProcessResetTest, ResetsRunNewestFirstAndEveryTimeAsked)
{
    // Held by shared pointer and captured by value because the registered functions stay
    // registered after the test ends. A later reset would otherwise write to a variable that is
    // gone.
    auto order = std::make_shared<std::vector<std::string>>();
    Platform::RegisterProcessReset([order] { order->push_back("older"); });
    Platform::RegisterProcessReset([order] { order->push_back("newer"); });
    Platform::ResetProcessState();
    Platform::ResetProcessState();
    EXPECT_EQ(*order, (std::vector<std::string>{"newer", "older", "newer", "older"}));
}

TEST(ProcessResetTest, ATableMadeByAResetIsResetInTheSameRun)
{
    auto made = std::make_shared<int>(0);
    auto inner = std::make_shared<int>(0);
    Platform::RegisterProcessReset([made, inner] {
        // Registers only on the first run; otherwise each later reset in this process would add
        // one more function.
        if ((*made)++ == 0) {
            Platform::RegisterProcessReset([inner] { ++*inner; });
        }
    });
    Platform::ResetProcessState();
    EXPECT_EQ(*inner, 1);
}

TEST(ProcessResetTest, CoreTablesReturnToTheirDefaults)
{
    // The root and HOME depend on the machine, so they are noted before the changes and compared
    // afterwards.
    const std::string rootBefore = Platform::StateRoot().string();
    const auto homeBefore = Platform::GetEnvironmentVariable("HOME");
    // A manual clock standing at tick 7. Any other tick count after the reset shows that this
    // clock is no longer in use.
    Platform::SetClock(std::make_shared<Platform::ManualClock>(Platform::SystemTime{}, 7));
    Platform::SetStateRootOverride("/nonexistent/override");
    Platform::SetEnvironmentVariableForTest("NorvikResetProbe", "set");
    Platform::SetEnvironmentVariableForTest("HOME", std::nullopt);
    Platform::SetLogLevel(Platform::LogLevel::Verbose);

    Platform::ResetProcessState();

    EXPECT_NE(Platform::GetClock().TickCount64(), 7u);
    EXPECT_EQ(Platform::StateRoot().string(), rootBefore);
    EXPECT_FALSE(Platform::GetEnvironmentVariable("NorvikResetProbe").has_value());
    EXPECT_EQ(Platform::GetEnvironmentVariable("HOME"), homeBefore);
    EXPECT_EQ(Platform::GetLogLevel(), Platform::LogLevel::Info);
}

} // namespace
