// A job that does nothing; also the body of a worker's stop marker.
#pragma once

#include "Vistrel/core/jobs/LumiraJobBase.h"

namespace Lumira {

class EmptyJob : public LumiraJobBase {
public:
    using LumiraJobBase::LumiraJobBase;

    JobResult Execute(IWorkToken*) override { return {nullptr, JobResult::Done}; }
};

} // namespace Lumira
