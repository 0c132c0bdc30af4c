// A job that calls a member function with 4 bound arguments, kept as copies.
#pragma once

#include "Vistrel/core/LumiraJobBase.h"
#include "Vistrel/core/WorkResultImpl.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace Lumira {

template <class T, class R, class A1, class A2, class A3, class A4>
class MemberFuncJob_T4 : public LumiraJobBase {
public:
    using Function = R (T::*)(A1, A2, A3, A4);

    // Only the function's signature fixes A1 to A4; the arguments convert to the decayed types, so
    // a const reference parameter is stored as a value.
    MemberFuncJob_T4(T* object, Function function, std::type_identity_t<std::decay_t<A1>> a1, std::type_identity_t<std::decay_t<A2>> a2, std::type_identity_t<std::decay_t<A3>> a3, std::type_identity_t<std::decay_t<A4>> a4)
        : object_(object), function_(function), a1_(std::move(a1)), a2_(std::move(a2)), a3_(std::move(a3)), a4_(std::move(a4))
    {
    }

    JobResult Execute(IWorkToken*) override
    {
        JobResult result;
        if (object_ == nullptr || function_ == nullptr) {
            return result;
        }
        (object_->*function_)(a1_, a2_, a3_, a4_);
        // Reports true once the call returns, whatever R is or holds.
        MakeJobResult(result, std::make_shared<WorkResultImpl<bool>>(true));
        return result;
    }

private:
    // A borrowed pointer that has to stay valid until the job has run.
    T* object_;
    Function function_;
    // Passed as lvalues, so a reference parameter binds to the job's copy and never to the
    // caller's variable.
    std::decay_t<A1> a1_;
    std::decay_t<A2> a2_;
    std::decay_t<A3> a3_;
    std::decay_t<A4> a4_;
};

} // namespace Lumira
