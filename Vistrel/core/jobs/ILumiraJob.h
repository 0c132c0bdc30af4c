// A unit of work handed to one of the runtime's threads.
#pragma once

#include "Vistrel/core/jobs/JobResult.h"

namespace Lumira {

class IWorkToken;

class ILumiraJob {
public:
    virtual ~ILumiraJob() = default;

    // `token` is the running operation, or null when run inline, by a timer or
    // on a one-shot thread.
    virtual JobResult Execute(IWorkToken* token) = 0;
    // Called instead of Execute for an operation cancelled before it ran.
    virtual void Cancel() = 0;
    // Whether `other`, queued right behind this job, supersedes it.
    virtual bool IsSameJob(const ILumiraJob* other) const = 0;
};

} // namespace Lumira
