// Starts the application-triggered background task at once. Fire and forget:
// the platform's answer is not looked at, and an error of the request is
// logged, never raised on the caller.
#pragma once

namespace Norvik::AmporaClientLibrary::Helpers {

class BackgroundHelper {
public:
    static void SignalBackgroundTask();
};

} // namespace Norvik::AmporaClientLibrary::Helpers
