/*
 * Decides from job ids whether the next queued job replaces this one; ids 0 and 2 to 1023 are
 * never superseded.
 */
#include "Vistrel/core/jobs/LumiraJobBase.h"

namespace Lumira {

bool LumiraJobBase::IsSameJob(const ILumiraJob* other) const
{
    if (jobId_ == LatestWinsId) {
        return true;
    }
    if (jobId_ >= FirstKeyedId) {
        const auto* keyed = dynamic_cast<const LumiraJobBase*>(other);
        return keyed != nullptr && keyed->jobId_ == jobId_;
    }
    return false;
}

} // namespace Lumira
