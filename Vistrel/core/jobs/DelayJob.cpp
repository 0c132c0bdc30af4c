/*
 * Blocks the executing thread for the job's delay, then answers done without a value.
 */
#include "Vistrel/core/jobs/DelayJob.h"

#include "Platform/core/Clock.h"

namespace Lumira {

JobResult DelayJob::Execute(IWorkToken*)
{
    Platform::GetClock().SleepFor(Platform::Milliseconds(delayMs_));
    return {nullptr, JobResult::Done};
}

} // namespace Lumira
