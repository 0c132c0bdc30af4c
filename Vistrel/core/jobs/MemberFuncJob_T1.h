// A job that calls a member function with 1 bound argument, kept as copies.
#pragma once

#include "Vistrel/core/jobs/MemberCallJob.h"

namespace Lumira {

template <class T, class R, class A1>
class MemberFuncJob_T1 : public MemberCallJob<MemberCallValue::Called, T, R, A1> {
public:
    using MemberCallJob<MemberCallValue::Called, T, R, A1>::MemberCallJob;
};

} // namespace Lumira
