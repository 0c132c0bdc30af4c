// A job that calls a member function without arguments through the object's
// weak link; its value tells whether the function was called (false when
// nothing was bound or the object has gone).
#pragma once

#include "Vistrel/core/jobs/LumiraJobBase.h"
#include "Vistrel/core/jobs/WorkResultImpl.h"
#include "Vistrel/core/threads/WeakLink.h"

#include <memory>
#include <utility>

namespace Lumira {

template <class T, class R = void>
class MemberFuncJob : public LumiraJobBase {
public:
    using Function = R (T::*)();

    MemberFuncJob(WeakLink<T> object, Function function) : object_(std::move(object)), function_(function) {}

    // The link is held for the length of the call.
    JobResult Execute(IWorkToken*) override
    {
        const auto object = object_.Hold();
        const bool called = object && function_ != nullptr;
        if (called) {
            (object.Get()->*function_)();
        }
        JobResult result;
        MakeJobResult(result, std::make_shared<WorkResultImpl<bool>>(called));
        return result;
    }

private:
    WeakLink<T> object_;
    Function function_;
};

} // namespace Lumira
