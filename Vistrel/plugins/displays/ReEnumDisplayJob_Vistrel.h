// The all-in-one displays plug-in's re-enumeration: waits its delay on the
// plug-in's thread, then enumerates and reports. It reaches the plug-in
// through a link that the plug-in clears when it goes, because the delay can
// outlast the wait its thread is given to stop.
#pragma once

#include "Vistrel/plugins/displays/DisplaysManager.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace Lumira {

// The displays plug-in lent to work that may outlive it. Uses may nest (a
// tick that runs its poll at once); Clear waits until every use has ended.
class DisplayLink {
public:
    explicit DisplayLink(IDisplay* display) : display_(display) {}

    class Use {
    public:
        explicit Use(DisplayLink& link);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        // Null once the plug-in is going.
        IDisplay* Get() const { return display_; }

    private:
        DisplayLink& link_;
        IDisplay* display_;
    };

    // Lends nothing from now on; returns when no use is left.
    void Clear();

private:
    std::mutex mutex_;
    std::condition_variable idle_;
    IDisplay* display_;
    int uses_ = 0;
};

class ReEnumDisplayJob_Vistrel : public ReEnumDisplayJob {
public:
    ReEnumDisplayJob_Vistrel(std::shared_ptr<DisplayLink> link, std::uint32_t delayMs)
        : ReEnumDisplayJob(nullptr), link_(std::move(link)), delayMs_(delayMs)
    {
    }

    // Cancelled, without enumerating, when the plug-in went during the delay.
    JobResult Execute(IWorkToken* token) override;

    std::uint32_t GetDelay() const { return delayMs_; }

private:
    std::shared_ptr<DisplayLink> link_;
    std::uint32_t delayMs_;
};

} // namespace Lumira
