/*
 * Checks that a function looked up by name in the simulated kernel32 follows the test knobs, both
 * for its answer and for whether it can be found.
 */
#include "Platform/modules/Kernel32Module.h"

#include "Platform/core/LastError.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Platform {
namespace {

class Kernel32ModuleTest : public Testing::PlatformTest {
protected:
    void SetUp() override { InstallKernel32Module(); }
};

TEST_F(Kernel32ModuleTest, IsWow64ProcessIsLookedUpByNameAndAnswersTheKnob)
{
    HMODULE kernel32 = LoadLibrary("kernel32", LoadScope::SystemFolder);
    ASSERT_NE(kernel32, nullptr);
    using IsWow64 = BOOL(HANDLE, BOOL*);
    auto* isWow64 = reinterpret_cast<IsWow64*>(GetProcAddress(kernel32, "IsWow64Process"));
    ASSERT_NE(isWow64, nullptr);
    // Starts as TRUE so that the FALSE expected below proves the call wrote its answer.
    BOOL wow64 = TRUE;
    ASSERT_TRUE(isWow64(GetCurrentProcess(), &wow64));
    EXPECT_FALSE(wow64);
    SetWow64ProcessForTest(true);
    ASSERT_TRUE(isWow64(GetCurrentProcess(), &wow64));
    EXPECT_TRUE(wow64);
    EXPECT_FALSE(isWow64(nullptr, &wow64));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // The knob takes effect on a module already loaded, and the name's different case and added
    // extension still match it.
    SetFunctionAbsentForTest("Kernel32.dll", "IsWow64Process", true);
    EXPECT_EQ(GetProcAddress(kernel32, "IsWow64Process"), nullptr);
}

} // namespace
} // namespace Platform
