// The all-in-one displays plug-in's re-enumeration: waits its delay on the
// plug-in's thread, then enumerates and reports. It reaches the plug-in
// through a link that the plug-in cuts when it goes, because the delay can
// outlast the wait its thread is given to stop; the link is held for the
// enumeration only, not across the delay.
#pragma once

#include "Vistrel/core/threads/WeakLink.h"
#include "Vistrel/plugins/displays/DisplaysManager.h"

#include <cstdint>

namespace Lumira {

class ReEnumDisplayJob_Vistrel : public ReEnumDisplayJob {
public:
    ReEnumDisplayJob_Vistrel(WeakLink<IDisplay> link, std::uint32_t delayMs)
        : ReEnumDisplayJob(nullptr), link_(std::move(link)), delayMs_(delayMs)
    {
    }

    // Cancelled, without enumerating, when the plug-in went during the delay.
    JobResult Execute(IWorkToken* token) override;

    std::uint32_t GetDelay() const { return delayMs_; }

private:
    WeakLink<IDisplay> link_;
    std::uint32_t delayMs_;
};

} // namespace Lumira
