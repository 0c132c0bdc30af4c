/*
 * Turns the dispatcher's one-shot timer slot into a repeating timer. Start arms the slot, the
 * queue's due call comes back through onDue to OnDue, and OnDue arms it again before raising Tick.
 * enabled_ holds whether the last arming was accepted, so it turns false by itself once the
 * dispatcher has stopped.
 */
#include "Platform/async/DispatcherTimer.h"

#include <stdexcept>

namespace Platform {

namespace {

std::shared_ptr<Dispatcher> CurrentOrFail()
{
    auto dispatcher = Dispatcher::Current();
    if (!dispatcher)
        throw std::logic_error("a DispatcherTimer needs a UI thread");
    return dispatcher;
}

} // namespace

DispatcherTimer::DispatcherTimer() : DispatcherTimer(CurrentOrFail()) {}

DispatcherTimer::DispatcherTimer(std::shared_ptr<Dispatcher> dispatcher)
    : dispatcher_(std::move(dispatcher)), slot_(std::make_shared<Dispatcher::TimerSlot>())
{
    if (!dispatcher_)
        throw std::invalid_argument("a DispatcherTimer needs a dispatcher");
    // The slot is shared and may outlive the timer, so the callback holds only a weak pointer,
    // which no longer locks once alive_ is gone.
    slot_->onDue = [alive = std::weak_ptr<DispatcherTimer*>(alive_)] {
        if (auto self = alive.lock())
            (*self)->OnDue();
    };
}

DispatcherTimer::~DispatcherTimer()
{
    dispatcher_->DisarmTimer(slot_);
}

void DispatcherTimer::Interval(Milliseconds interval)
{
    if (interval.count() < 0)
        throw std::invalid_argument("a DispatcherTimer's interval cannot be negative");
    interval_ = interval;
}

bool DispatcherTimer::Start()
{
    enabled_ = dispatcher_->ArmTimer(slot_, interval_);
    return enabled_;
}

void DispatcherTimer::Stop()
{
    enabled_ = false;
    dispatcher_->DisarmTimer(slot_);
}

void DispatcherTimer::OnDue()
{
    // A due call that arrives after Stop neither ticks nor arms the slot again.
    if (!enabled_)
        return;
    // Armed again before the handlers run, so a handler's Stop wins.
    enabled_ = dispatcher_->ArmTimer(slot_, interval_);
    Tick.Raise(*this);
}

} // namespace Platform
