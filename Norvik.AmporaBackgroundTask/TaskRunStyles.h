// What every entry class does around its work: the deferral taken first and
// completed last, and the guard that turns an error of the work into one
// line of the background log ("{0}" with the message).
#pragma once

#include "Platform/async/Task.h"
#include "Platform/winrt/BackgroundTaskInstance.h"

#include <functional>
#include <memory>
#include <string_view>

namespace Norvik::AmporaBackgroundTask {

using Platform::Background::BackgroundTaskCancellationReason;
using Platform::Background::BackgroundTaskDeferral;
using Platform::Background::IBackgroundTask;
using Platform::Background::IBackgroundTaskInstance;

// Runs `work` inside the guard, then completes `deferral`, whether the work
// ended normally or through the guard. Started here; the caller goes on at
// the work's first wait.
void RunGuardedThenComplete(std::shared_ptr<BackgroundTaskDeferral> deferral,
                            std::function<Platform::Task<void>()> work, std::string_view what);

} // namespace Norvik::AmporaBackgroundTask
