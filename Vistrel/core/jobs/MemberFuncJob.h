// A job that calls a member function without arguments; its value tells
// whether a function was bound.
#pragma once

#include "Vistrel/core/jobs/LumiraJobBase.h"
#include "Vistrel/core/jobs/WorkResultImpl.h"

#include <memory>

namespace Lumira {

template <class T, class R = void>
class MemberFuncJob : public LumiraJobBase {
public:
    using Function = R (T::*)();

    MemberFuncJob(T* object, Function function) : object_(object), function_(function) {}

    JobResult Execute(IWorkToken*) override
    {
        const bool bound = object_ != nullptr && function_ != nullptr;
        if (bound) {
            (object_->*function_)();
        }
        JobResult result;
        MakeJobResult(result, std::make_shared<WorkResultImpl<bool>>(bound));
        return result;
    }

private:
    T* object_;
    Function function_;
};

} // namespace Lumira
