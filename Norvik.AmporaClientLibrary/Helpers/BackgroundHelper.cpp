/*
 * Fires the trigger held by CommonViewModel: the request runs as a coroutine handed to
 * FireAndForget, together with a name for it, so the caller has no result to wait for.
 */
#include "Norvik.AmporaClientLibrary/Helpers/BackgroundHelper.h"

#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"
#include "Platform/async/FireAndForget.h"

namespace Norvik::AmporaClientLibrary::Helpers {

namespace {

Platform::Task<void> RequestTrigger()
{
    const auto trigger = ViewModel::CommonViewModel::BackgroundTastAppTrigger();
    (void)co_await trigger->RequestAsync();
}

} // namespace

void BackgroundHelper::SignalBackgroundTask()
{
    Platform::FireAndForget(RequestTrigger(), "BackgroundHelper.SignalBackgroundTask");
}

} // namespace Norvik::AmporaClientLibrary::Helpers
