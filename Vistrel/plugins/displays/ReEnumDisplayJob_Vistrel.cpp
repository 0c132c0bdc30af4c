#include "Vistrel/plugins/displays/ReEnumDisplayJob_Vistrel.h"

#include "Platform/core/Clock.h"

namespace Lumira {

JobResult ReEnumDisplayJob_Vistrel::Execute(IWorkToken* token)
{
    if (delayMs_ != 0) {
        Platform::GetClock().SleepFor(Platform::Milliseconds(delayMs_));
    }
    return ReEnumDisplayJob::Execute(token);
}

} // namespace Lumira
