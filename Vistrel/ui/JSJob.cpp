#include "Vistrel/ui/JSJob.h"

#include "Vistrel/core/jobs/WorkResultImpl.h"

namespace Lumira {

JobResult JSJob::Execute(IWorkToken*)
{
    // False when the page's presenter has ended or the host has no page document.
    bool called = false;
    if (const auto gui = gui_.Hold()) {
        called = gui->CallScript(function_, arguments_);
    }
    JobResult result;
    result.value = std::make_shared<WorkResultImpl<bool>>(called);
    return result;
}

bool JS_VcpUpdateJob::IsSameJob(const ILumiraJob* other) const
{
    const auto* update = dynamic_cast<const JS_VcpUpdateJob*>(other);
    return update != nullptr && update->code_ == code_;
}

} // namespace Lumira
