// What the MemberFuncJob_T and MemberFuncJob_T_T jobs share: a member function
// with its arguments bound as copies, called when the job runs. A job without
// an object or a function answers an empty result.
#pragma once

#include "Vistrel/core/jobs/LumiraJobBase.h"
#include "Vistrel/core/jobs/WorkResultImpl.h"

#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Lumira {

// The value of a job that ran: true, or the function's own answer.
enum class MemberCallValue { Called, Answer };

template <MemberCallValue Value, class T, class R, class... A>
class MemberCallJob : public LumiraJobBase {
public:
    using Function = R (T::*)(A...);

    MemberCallJob(T* object, Function function, std::decay_t<A>... args)
        : object_(object), function_(function), args_(std::move(args)...)
    {
    }

    JobResult Execute(IWorkToken*) override
    {
        JobResult result;
        if (object_ == nullptr || function_ == nullptr) {
            return result;
        }
        const auto call = [this](auto&... args) -> R { return (object_->*function_)(args...); };
        if constexpr (Value == MemberCallValue::Answer) {
            MakeJobResult(result, std::make_shared<WorkResultImpl<R>>(std::apply(call, args_)));
        } else {
            std::apply(call, args_);
            MakeJobResult(result, std::make_shared<WorkResultImpl<bool>>(true));
        }
        return result;
    }

private:
    T* object_;
    Function function_;
    std::tuple<std::decay_t<A>...> args_;
};

} // namespace Lumira
