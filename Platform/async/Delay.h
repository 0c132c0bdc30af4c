// A task that completes after `duration` on the process clock, continuing on
// the thread pool. On a manual clock it completes at once and moves the clock on.
#pragma once

#include "Platform/async/Task.h"
#include "Platform/core/Clock.h"

namespace Platform {

Task<void> Delay(Milliseconds duration);

} // namespace Platform
