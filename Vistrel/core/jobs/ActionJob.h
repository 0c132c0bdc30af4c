// A job around a function that is given the job, a result record and the token.
#pragma once

#include "Vistrel/core/jobs/LumiraJobBase.h"

#include <functional>
#include <utility>

namespace Lumira {

class ActionJob : public LumiraJobBase {
public:
    using Function = std::function<void(ActionJob& job, JobResult& result, IWorkToken* token)>;

    explicit ActionJob(Function function) : function_(std::move(function)) {}

    // Whatever the function leaves in the record, the job answers "done" without a value.
    JobResult Execute(IWorkToken* token) override
    {
        if (!function_) {
            return {};
        }
        JobResult scratch;
        function_(*this, scratch, token);
        return {nullptr, JobResult::Done};
    }

private:
    Function function_;
};

} // namespace Lumira
