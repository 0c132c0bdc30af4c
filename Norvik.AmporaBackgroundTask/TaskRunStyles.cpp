/*
 * Runs a task's work as a detached coroutine and completes the deferral after it.
 * RunGuardedThenComplete moves both into Guarded, whose catch clauses log a failure and let
 * control go on to the completion.
 */
#include "Norvik.AmporaBackgroundTask/TaskRunStyles.h"

#include "Norvik.AmporaBackgroundTask/Helpers/Logging.h"
#include "Platform/async/FireAndForget.h"

namespace Norvik::AmporaBackgroundTask {

namespace {

// Both parameters are taken by value to live in the coroutine frame: the caller may return at the
// first wait, and a lambda's captures must outlast its suspended body.
Platform::Task<void> Guarded(std::shared_ptr<BackgroundTaskDeferral> deferral,
                             std::function<Platform::Task<void>()> work)
{
    try {
        co_await work();
    } catch (const std::exception& error) {
        Helpers::Logging::WriteDebugLog("{0}", {error.what()});
    } catch (...) {
        Helpers::Logging::WriteDebugLog("{0}", {"an error without a message"});
    }
    // A null deferral is allowed; the work then runs with nothing to complete.
    if (deferral) {
        deferral->Complete();
    }
}

} // namespace

void RunGuardedThenComplete(std::shared_ptr<BackgroundTaskDeferral> deferral,
                            std::function<Platform::Task<void>()> work, std::string_view what)
{
    Platform::FireAndForget(Guarded(std::move(deferral), std::move(work)), what);
}

} // namespace Norvik::AmporaBackgroundTask
