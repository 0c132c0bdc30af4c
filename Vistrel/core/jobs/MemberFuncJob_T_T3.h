// A job that calls a member function with 3 bound arguments; its value is
// the function's answer (bool or int in this system).
#pragma once

#include "Vistrel/core/jobs/MemberCallJob.h"

namespace Lumira {

template <class T, class R, class A1, class A2, class A3>
class MemberFuncJob_T_T3 : public MemberCallJob<MemberCallValue::Answer, T, R, A1, A2, A3> {
public:
    using MemberCallJob<MemberCallValue::Answer, T, R, A1, A2, A3>::MemberCallJob;
};

} // namespace Lumira
