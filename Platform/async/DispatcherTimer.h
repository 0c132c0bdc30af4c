// A timer whose Tick runs on a dispatcher's UI thread (DispatcherTimer). It is
// due Interval after Start on the process clock and again Interval after each
// tick until Stop; ticks missed while the UI thread was busy come as one.
// Made, started, stopped and destroyed on its UI thread; destroying it stops
// it, and a tick never reaches a timer that is gone.
#pragma once

#include "Platform/async/Dispatcher.h"
#include "Platform/core/Clock.h"
#include "Platform/core/EventSource.h"

#include <memory>

namespace Platform {

class DispatcherTimer {
public:
    // On the calling thread's dispatcher; std::logic_error when it has none,
    // as a timer made off a UI thread fails.
    DispatcherTimer();
    explicit DispatcherTimer(std::shared_ptr<Dispatcher> dispatcher);
    ~DispatcherTimer();
    DispatcherTimer(const DispatcherTimer&) = delete;
    DispatcherTimer& operator=(const DispatcherTimer&) = delete;

    Milliseconds Interval() const { return interval_; }
    // A negative interval is refused (std::invalid_argument); a running timer
    // keeps its next due time and uses the new interval after it.
    void Interval(Milliseconds interval);

    // Starts, or restarts from now when running. False when the dispatcher has stopped.
    bool Start();
    void Stop();
    bool IsEnabled() const { return enabled_; }

    EventSource<DispatcherTimer&> Tick;

private:
    void OnDue();

    std::shared_ptr<Dispatcher> dispatcher_;
    std::shared_ptr<Dispatcher::TimerSlot> slot_;
    Milliseconds interval_{0};
    bool enabled_ = false;
    // Checked by a due tick: the timer it belongs to is still there.
    std::shared_ptr<DispatcherTimer*> alive_ = std::make_shared<DispatcherTimer*>(this);
};

} // namespace Platform
