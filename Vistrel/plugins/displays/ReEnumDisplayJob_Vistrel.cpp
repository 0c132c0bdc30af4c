#include "Vistrel/plugins/displays/ReEnumDisplayJob_Vistrel.h"

#include "Platform/core/Clock.h"

namespace Lumira {

DisplayLink::Use::Use(DisplayLink& link) : link_(link), display_(nullptr)
{
    std::lock_guard lock(link_.mutex_);
    display_ = link_.display_;
    if (display_ != nullptr) {
        ++link_.uses_;
    }
}

DisplayLink::Use::~Use()
{
    if (display_ == nullptr) {
        return;
    }
    std::lock_guard lock(link_.mutex_);
    --link_.uses_;
    link_.idle_.notify_all();
}

void DisplayLink::Clear()
{
    std::unique_lock lock(mutex_);
    display_ = nullptr;
    idle_.wait(lock, [this] { return uses_ == 0; });
}

JobResult ReEnumDisplayJob_Vistrel::Execute(IWorkToken*)
{
    if (delayMs_ != 0) {
        Platform::GetClock().SleepFor(Platform::Milliseconds(delayMs_));
    }
    if (!link_) {
        return {nullptr, JobResult::Cancelled};
    }
    const DisplayLink::Use use(*link_);
    if (use.Get() == nullptr) {
        return {nullptr, JobResult::Cancelled};
    }
    use.Get()->RefreshAndReport();
    return {nullptr, JobResult::Done};
}

} // namespace Lumira
