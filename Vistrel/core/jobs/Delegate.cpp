/*
 * Runs the held job directly on the calling thread, handing the token through unchanged.
 */
#include "Vistrel/core/jobs/Delegate.h"

namespace Lumira {

JobResult Delegate::Invoke(IWorkToken* token) const
{
    if (!job_) {
        return {};
    }
    return job_->Execute(token);
}

} // namespace Lumira
