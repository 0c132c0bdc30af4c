// A job that calls a member function with 4 bound arguments, kept as copies.
#pragma once

#include "Vistrel/core/jobs/MemberCallJob.h"

namespace Lumira {

template <class T, class R, class A1, class A2, class A3, class A4>
class MemberFuncJob_T4 : public MemberCallJob<MemberCallValue::Called, T, R, A1, A2, A3, A4> {
public:
    using MemberCallJob<MemberCallValue::Called, T, R, A1, A2, A3, A4>::MemberCallJob;
};

} // namespace Lumira
