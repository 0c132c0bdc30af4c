/*
 * Wraps an operation in a coroutine that logs its standard exceptions, then hands that wrapper to
 * FireAndForget.
 */
#include "Norvik.AmporaBackgroundTask/Helpers/Detached.h"

#include "Norvik.AmporaBackgroundTask/Helpers/Logging.h"
#include "Platform/async/FireAndForget.h"

namespace Norvik::AmporaBackgroundTask::Helpers {

namespace {

Platform::Task<void> Logged(Platform::Task<void> task, std::shared_ptr<void> keepAlive)
{
    try {
        co_await task;
    } catch (const std::exception& error) {
        Logging::WriteDebugLog("{0}", {error.what()});
    }
    // Reached after the operation has ended, also after a logged error, so the owner is let go no
    // earlier than that.
    keepAlive.reset();
}

} // namespace

void RunDetached(Platform::Task<void>&& task, std::string_view what, std::shared_ptr<void> keepAlive)
{
    Platform::FireAndForget(Logged(std::move(task), std::move(keepAlive)), what);
}

} // namespace Norvik::AmporaBackgroundTask::Helpers
