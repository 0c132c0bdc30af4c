/*
 * A zero delay skips the clock altogether, and a link that yields nothing after the sleep ends the
 * job before any refresh.
 */
#include "Vistrel/plugins/displays/ReEnumDisplayJob_Vistrel.h"

#include "Platform/core/Clock.h"

namespace Lumira {

JobResult ReEnumDisplayJob_Vistrel::Execute(IWorkToken*)
{
    if (delayMs_ != 0) {
        Platform::GetClock().SleepFor(Platform::Milliseconds(delayMs_));
    }
    const auto display = link_.Hold();
    if (!display) {
        return {nullptr, JobResult::Cancelled};
    }
    display->RefreshAndReport();
    return {nullptr, JobResult::Done};
}

} // namespace Lumira
