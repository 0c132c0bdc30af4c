/*
 * Reruns the current test in a child of the same executable, with an environment variable holding
 * the test's full name to tell child from parent.
 */
#include "Platform/testsupport/FreshProcess.h"

#include "Platform/testsupport/SpawnedProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace Platform::Testing {

namespace {
constexpr const char* kFreshTestVariable = "NORVIK_FRESH_PROCESS_TEST";
}

bool InFreshProcess()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test) {
        ADD_FAILURE() << "InFreshProcess is for use inside a test";
        return false;
    }
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // The child finds its own name here and goes on into the test body, which keeps it from
    // starting another child.
    if (const char* fresh = std::getenv(kFreshTestVariable); fresh && name == fresh) {
        return true;
    }
    const ProgramRun run = RunProgram("/proc/self/exe", {"--gtest_filter=" + name, "--gtest_brief=1"},
                                      {{kFreshTestVariable, name}});
    EXPECT_EQ(run.exitCode, 0) << "in a fresh process:\n" << run.out << run.err;
    return false;
}

} // namespace Platform::Testing
