/*
 * Awaits the platform validation and passes its status through. On an exception it also stores 11
 * in CommonViewModel's validation status, so code reading that status sees the failure as well as
 * the caller.
 */
#include "Norvik.AmporaClientLibrary/KRELAccess/ValidationAccesser.h"

#include "Norvik.AmporaClientLibrary/KRELAccess/AppServiceAccess.h"
#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"

namespace Norvik::AmporaClientLibrary::KRELAccess {

Platform::Task<std::int32_t> ValidationAccesser::CheckPowerValidation()
{
    bool failed = false;
    std::int32_t status = 0;
    try {
        status = co_await AppServiceAccess::Instance().ValidateAmpora();
    } catch (...) {
        failed = true;
    }
    if (failed) {
        ViewModel::CommonViewModel::IsValidationFailure = 11;
        co_return 11;
    }
    co_return status;
}

} // namespace Norvik::AmporaClientLibrary::KRELAccess
