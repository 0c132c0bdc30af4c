// Operations their callers do not wait for: whatever they throw is caught
// and written to the background log ("{0}" with the message), so it never
// reaches the task's process. `keepAlive` holds what the operation works on
// until it has ended.
#pragma once

#include "Platform/async/Task.h"

#include <memory>
#include <string_view>

namespace Norvik::AmporaBackgroundTask::Helpers {

void RunDetached(Platform::Task<void>&& task, std::string_view what, std::shared_ptr<void> keepAlive = nullptr);

} // namespace Norvik::AmporaBackgroundTask::Helpers
