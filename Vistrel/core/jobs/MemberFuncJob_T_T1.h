// A job that calls a member function with 1 bound argument; its value is
// the function's answer (bool or int in this system).
#pragma once

#include "Vistrel/core/jobs/MemberCallJob.h"

namespace Lumira {

template <class T, class R, class A1>
class MemberFuncJob_T_T1 : public MemberCallJob<MemberCallValue::Answer, T, R, A1> {
public:
    using MemberCallJob<MemberCallValue::Answer, T, R, A1>::MemberCallJob;
};

} // namespace Lumira
