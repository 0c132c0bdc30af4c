// A job that calls a member function with 3 bound arguments; its value is
// the function's answer (bool or int in this system).
#pragma once

#include "Vistrel/core/LumiraJobBase.h"
#include "Vistrel/core/WorkResultImpl.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace Lumira {

template <class T, class R, class A1, class A2, class A3>
class MemberFuncJob_T_T3 : public LumiraJobBase {
public:
    using Function = R (T::*)(A1, A2, A3);

    MemberFuncJob_T_T3(T* object, Function function, std::type_identity_t<std::decay_t<A1>> a1, std::type_identity_t<std::decay_t<A2>> a2, std::type_identity_t<std::decay_t<A3>> a3)
        : object_(object), function_(function), a1_(std::move(a1)), a2_(std::move(a2)), a3_(std::move(a3))
    {
    }

    JobResult Execute(IWorkToken*) override
    {
        JobResult result;
        if (object_ == nullptr || function_ == nullptr) {
            return result;
        }
        MakeJobResult(result, std::make_shared<WorkResultImpl<R>>((object_->*function_)(a1_, a2_, a3_)));
        return result;
    }

private:
    T* object_;
    Function function_;
    std::decay_t<A1> a1_;
    std::decay_t<A2> a2_;
    std::decay_t<A3> a3_;
};

} // namespace Lumira
