/*
 * Awaits the shared settings access's ValidateAmpora, discards the text it returns, and changes
 * the status itself only when that call throws.
 */
#include "Norvik.AmporaClient/KRELAccess/ValidationAccesser.h"

#include "Norvik.AmporaClient/AppState.h"
#include "Norvik.AmporaClient/KRELAccess/AppServiceAccess.h"

namespace Norvik::AmporaClient::KRELAccess {

Platform::Task<void> ValidationAccesser::CheckPowerValidation()
{
    bool failed = false;
    try {
        (void)co_await AppServiceAccess::Instance().ValidateAmpora();
    } catch (...) {
        failed = true;
    }
    if (failed) {
        // Replaces any status set before the throw, such as a 6 followed by a missing peak-shift
        // text.
        AppState::IsValidationFailure = 11;
    }
}

} // namespace Norvik::AmporaClient::KRELAccess
