// CoreApplication.Exit: the application asks to end. The program's main loop
// subscribes to Exiting and ends the process; nothing ends here, so a test
// sees the request. Exit may be called from any thread, more than once; each
// call raises Exiting on the calling thread.
#pragma once

#include "Platform/core/EventSource.h"

#include <functional>

namespace Platform {

class CoreApplication {
public:
    static void Exit();
    [[nodiscard]] static EventToken AddExiting(std::function<void()> handler);
    // Exit was called since the process started (or the last reset).
    static bool ExitRequested();
};

} // namespace Platform
