// A job around a function of the job that returns a value (bool in this system).
#pragma once

#include "Vistrel/core/jobs/LumiraJobBase.h"
#include "Vistrel/core/jobs/WorkResultImpl.h"

#include <functional>
#include <memory>
#include <utility>

namespace Lumira {

template <class R>
class ActionJob_T : public LumiraJobBase {
public:
    using Function = std::function<R(ActionJob_T& job)>;

    explicit ActionJob_T(Function function) : function_(std::move(function)) {}

    JobResult Execute(IWorkToken*) override
    {
        JobResult result;
        if (!function_) {
            return result;
        }
        MakeJobResult(result, std::make_shared<WorkResultImpl<R>>(function_(*this)));
        return result;
    }

private:
    Function function_;
};

} // namespace Lumira
