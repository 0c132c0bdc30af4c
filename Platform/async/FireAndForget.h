// Lets a task run on unobserved. Whatever it throws is caught here and logged
// with `what`, so it never ends the process.
#pragma once

#include "Platform/async/Task.h"

#include <string_view>

namespace Platform {

void FireAndForget(Task<void>&& task, std::string_view what);

} // namespace Platform
