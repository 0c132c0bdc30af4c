// What the MemberFuncJob_T and MemberFuncJob_T_T jobs share: a member function
// with its arguments bound as copies, called through the object's weak link
// when the job runs. A job without an object or a function, or whose object
// has gone, answers an empty result.
#pragma once

#include "Vistrel/core/jobs/LumiraJobBase.h"
#include "Vistrel/core/jobs/WorkResultImpl.h"
#include "Vistrel/core/threads/WeakLink.h"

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

    MemberCallJob(WeakLink<T> object, Function function, std::decay_t<A>... args)
        : object_(std::move(object)), function_(function), args_(std::move(args)...)
    {
    }

    // The link is held for the length of the call.
    JobResult Execute(IWorkToken*) override
    {
        JobResult result;
        const auto object = object_.Hold();
        if (!object || function_ == nullptr) {
            return result;
        }
        T* target = object.Get();
        const auto call = [this, target](auto&... args) -> R { return (target->*function_)(args...); };
        if constexpr (Value == MemberCallValue::Answer) {
            MakeJobResult(result, std::make_shared<WorkResultImpl<R>>(std::apply(call, args_)));
        } else {
            std::apply(call, args_);
            MakeJobResult(result, std::make_shared<WorkResultImpl<bool>>(true));
        }
        return result;
    }

private:
    WeakLink<T> object_;
    Function function_;
    std::tuple<std::decay_t<A>...> args_;
};

} // namespace Lumira
