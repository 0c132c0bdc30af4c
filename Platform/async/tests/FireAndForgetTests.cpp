/*
 * Checks that a task started without anyone waiting for it has its failure written to the debug
 * output, prefixed with the caller's description, and that success writes nothing. Each case opens
 * a capture, hands a task to FireAndForget and compares the captured lines, either at once or
 * after a completion source has finished the task.
 */
#include "Platform/async/FireAndForget.h"
#include "Platform/core/DebugOutput.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

using Platform::Task;
using Platform::TaskCompletionSource;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class FireAndForgetTest : public Platform::Testing::PlatformTest {};

Task<void> ThrowAtOnce()
{
    // The unreachable co_return below makes this a coroutine, so the exception is stored in the
    // task instead of leaving the call.
    throw std::runtime_error("offline");
    co_return;
}

// Taking the task by value keeps it in the coroutine's frame for as long as the await lasts.
Task<void> Forward(Task<void> inner) { co_await inner; }

TEST_F(FireAndForgetTest, AFailureIsCaughtAndLoggedWithWhatFailed)
{
    struct Case {
        const char* name;
        std::function<Task<void>()> start;
        const char* line;
    };
    const Case cases[] = {
        {"ThrownAtOnce", [] { return ThrowAtOnce(); }, "Refreshing the tile failed: offline"},
        {"NotAStandardException", [] { return Task<void>::FromException(std::make_exception_ptr(42)); },
         "Refreshing the tile failed with an unknown exception"},
        {"AnEmptyTask", [] { return Task<void>(); }, "Refreshing the tile failed: awaiting an empty task"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::DebugCapture capture;
        Platform::FireAndForget(c.start(), "Refreshing the tile");
        EXPECT_THAT(capture.Lines(), ElementsAre(c.line));
    }
}

TEST_F(FireAndForgetTest, ALaterOutcomeIsSeenWhenItComes)
{
    struct Case {
        const char* name;
        std::function<void(const TaskCompletionSource<void>&)> finish;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Failure", [](const auto& s) { s.SetException(std::make_exception_ptr(std::runtime_error("gone"))); },
         {"Sending the report failed: gone"}},
        {"Success", [](const auto& s) { s.SetResult(); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::DebugCapture capture;
        TaskCompletionSource<void> source;
        {
            // The caller's text may be gone long before the task ends.
            std::string what = "Sending the report";
            Platform::FireAndForget(Forward(source.GetTask()), what);
        }
        EXPECT_THAT(capture.Lines(), IsEmpty());
        // Finishing the source resumes Forward within this call, so the line is already there for
        // the next check.
        c.finish(source);
        EXPECT_EQ(capture.Lines(), c.lines);
    }
}

} // namespace
