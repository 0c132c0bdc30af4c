// A job that calls a member function with 2 bound arguments, kept as copies.
#pragma once

#include "Vistrel/core/jobs/MemberCallJob.h"

namespace Lumira {

template <class T, class R, class A1, class A2>
class MemberFuncJob_T2 : public MemberCallJob<MemberCallValue::Called, T, R, A1, A2> {
public:
    using MemberCallJob<MemberCallValue::Called, T, R, A1, A2>::MemberCallJob;
};

} // namespace Lumira
