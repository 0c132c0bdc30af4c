/*
 * Keeps the state of all events under one mutex and one condition variable. Set changes the flag
 * and wakes every waiter, and each waiter tests its own condition again under the lock. A wait
 * that succeeds clears its auto-reset events before letting go of that lock, so no two waits can
 * take the same signal.
 */
#include "Platform/async/Event.h"

#include "Platform/core/Clock.h"
#include "Platform/core/LastError.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace Platform {

namespace {

// One lock for all events lets a wait on several see them all at one moment
// and take the auto-reset ones together.
struct EventHub {
    std::mutex mutex;
    std::condition_variable changed;
};

EventHub& Hub()
{
    // Never destroyed: pool threads may still wait on events during exit.
    static EventHub* hub = new EventHub;
    return *hub;
}

// Waits with the hub locked; true when `ready()` held before the time-out.
bool WaitLocked(std::unique_lock<std::mutex>& lock, DWORD timeoutMs, const std::function<bool()>& ready)
{
    // Tested before the time-out, so a wait of 0 ms is a poll that still succeeds on an event
    // already set.
    if (ready()) {
        return true;
    }
    if (timeoutMs == 0) {
        return false;
    }
    if (timeoutMs == INFINITE) {
        Hub().changed.wait(lock, ready);
        return true;
    }
    return GetClock().WaitFor(lock, Hub().changed, Milliseconds(timeoutMs), ready);
}

} // namespace

Event::Event(bool manualReset, bool initialState) : manualReset_(manualReset), signaled_(initialState) {}

void Event::Set()
{
    {
        std::lock_guard lock(Hub().mutex);
        signaled_ = true;
    }
    // Waiters on different events share this variable; waking just one could pick a thread whose
    // event is still clear and leave the right one asleep.
    Hub().changed.notify_all();
}

void Event::Reset()
{
    std::lock_guard lock(Hub().mutex);
    signaled_ = false;
}

DWORD Event::Wait(DWORD timeoutMs)
{
    std::unique_lock lock(Hub().mutex);
    if (!WaitLocked(lock, timeoutMs, [this] { return signaled_; })) {
        return WAIT_TIMEOUT;
    }
    if (!manualReset_) {
        signaled_ = false;
    }
    return WAIT_OBJECT_0;
}

DWORD WaitForMultiple(std::span<Event* const> events, bool waitAll, DWORD timeoutMs)
{
    bool valid = !events.empty() && events.size() <= MAXIMUM_WAIT_OBJECTS;
    for (std::size_t i = 0; valid && i < events.size(); ++i) {
        // Looks for the same pointer among the first i entries: for {a, b, a} the search at i = 2
        // stops at index 0, not 2, so the list is refused.
        valid = events[i] != nullptr && std::find(events.begin(), events.begin() + i, events[i]) == events.begin() + i;
    }
    if (!valid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }

    auto isSet = [](const Event* event) { return event->signaled_; };
    std::unique_lock lock(Hub().mutex);
    bool ready = WaitLocked(lock, timeoutMs, [&] {
        return waitAll ? std::all_of(events.begin(), events.end(), isSet)
                       : std::any_of(events.begin(), events.end(), isSet);
    });
    if (!ready) {
        return WAIT_TIMEOUT;
    }
    if (waitAll) {
        for (Event* event : events) {
            if (!event->manualReset_) {
                event->signaled_ = false;
            }
        }
        return WAIT_OBJECT_0;
    }
    // The lock has been held since the condition was true, so a set event is found. With events 1
    // and 2 set, 1 is returned and 2 stays set for a later wait.
    auto first = std::find_if(events.begin(), events.end(), isSet);
    if (!(*first)->manualReset_) {
        (*first)->signaled_ = false;
    }
    return WAIT_OBJECT_0 + static_cast<DWORD>(first - events.begin());
}

} // namespace Platform
