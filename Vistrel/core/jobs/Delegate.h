// The form in which a job is handed to a thread or to the product.
#pragma once

#include "Vistrel/core/jobs/ILumiraJob.h"
#include "Vistrel/core/jobs/Object.h"

#include <memory>

namespace Lumira {

class Delegate : public Object {
public:
    Delegate() = default;
    Delegate(std::shared_ptr<ILumiraJob> job) : job_(std::move(job)) {}

    const std::shared_ptr<ILumiraJob>& GetJob() const { return job_; }
    explicit operator bool() const { return job_ != nullptr; }

    // The job's result, or an empty value with status 0 when there is no job.
    JobResult Invoke(IWorkToken* token) const;

private:
    std::shared_ptr<ILumiraJob> job_;
};

} // namespace Lumira
