// The all-in-one displays plug-in's re-enumeration: waits its delay on the
// plug-in's thread, then enumerates and reports through the plug-in's link
// (the delay can outlast the wait its thread is given to stop); the link is
// held for the enumeration only, not across the delay.
#pragma once

#include "Vistrel/plugins/displays/DisplaysManager.h"

#include <cstdint>

namespace Lumira {

class ReEnumDisplayJob_Vistrel : public ReEnumDisplayJob {
public:
    ReEnumDisplayJob_Vistrel(WeakLink<IDisplay> link, std::uint32_t delayMs)
        : ReEnumDisplayJob(std::move(link)), delayMs_(delayMs)
    {
    }

    // Cancelled, without enumerating, when the plug-in went during the delay.
    JobResult Execute(IWorkToken* token) override;

    std::uint32_t GetDelay() const { return delayMs_; }

private:
    std::uint32_t delayMs_;
};

} // namespace Lumira
