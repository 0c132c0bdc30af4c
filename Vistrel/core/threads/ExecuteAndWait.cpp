/*
 * Runs the job directly when already on the target thread, because waiting there for a post would
 * block the thread that must run it.
 */
#include "Vistrel/core/threads/ExecuteAndWait.h"

#include "Vistrel/core/threads/ExecuteRefused.h"

namespace Lumira {

JobResult ExecuteAndWait(ILumiraThread& thread, const Delegate& job)
{
    if (thread.IsInThread()) {
        return job.Invoke(nullptr);
    }
    std::shared_ptr<IWorkToken> token;
    thread.PostWithToken(job, &token);
    if (!token) {
        throw ExecuteRefused();
    }
    return token->Wait(-1);
}

} // namespace Lumira
