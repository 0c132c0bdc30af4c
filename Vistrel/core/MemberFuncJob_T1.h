// A job that calls a member function with 1 bound argument, kept as copies.
#pragma once

#include "Vistrel/core/LumiraJobBase.h"
#include "Vistrel/core/WorkResultImpl.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace Lumira {

template <class T, class R, class A1>
class MemberFuncJob_T1 : public LumiraJobBase {
public:
    using Function = R (T::*)(A1);

    // The argument's type takes no part in deduction, so A1 comes from the function alone and a
    // convertible value is accepted.
    MemberFuncJob_T1(T* object, Function function, std::type_identity_t<std::decay_t<A1>> a1)
        : object_(object), function_(function), a1_(std::move(a1))
    {
    }

    JobResult Execute(IWorkToken*) override
    {
        JobResult result;
        // A null object or function yields an empty result and no call.
        if (object_ == nullptr || function_ == nullptr) {
            return result;
        }
        (object_->*function_)(a1_);
        // The function's return value is dropped; true means only that the call was made.
        MakeJobResult(result, std::make_shared<WorkResultImpl<bool>>(true));
        return result;
    }

private:
    // Not owned; it must outlive the job.
    T* object_;
    Function function_;
    std::decay_t<A1> a1_;
};

} // namespace Lumira
