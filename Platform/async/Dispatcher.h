// Runs work on one UI thread, strictly in the order it was posted.
// Create() starts a thread of its own; CreateManual() makes a dispatcher whose
// UI thread is the creating thread, which runs the queued work when it calls
// RunPending() (single-threaded tests) or sits in RunUntil() (a program's
// main thread).
//
// Timers (DispatcherTimer) fall due on the process clock and run on the UI
// thread once nothing posted waits before them, as a window timer's message
// does: a test moves its clock on and pumps, and the due ticks run.
#pragma once

#include "Platform/async/Task.h"
#include "Platform/core/Clock.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Platform {

class DispatcherTimer;

class Dispatcher {
public:
    static std::shared_ptr<Dispatcher> Create();
    static std::shared_ptr<Dispatcher> CreateManual();

    ~Dispatcher();
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    // Queues `work`; false once the dispatcher has stopped. An exception
    // thrown by the work is logged and the queue goes on.
    [[nodiscard]] bool Post(std::function<void()> work);

    // Queues `work` and completes after it ran, with its exception if it threw.
    // Fails at once when the dispatcher has stopped, and as abandoned when the
    // work is dropped unrun.
    Task<void> RunAsync(std::function<void()> work);

    // Where an error that escapes a work item or a tick goes: a handler that
    // answers true took it; otherwise (and without a handler) it is logged.
    void SetUnhandledErrorHandler(std::function<bool(std::exception_ptr)> handler);

    // True on the dispatcher's UI thread.
    bool HasThreadAccess() const;

    // The dispatcher whose UI thread this is, if any (the last manual one made
    // on this thread), so work can come back to the thread that started it.
    static std::shared_ptr<Dispatcher> Current();

    // Manual form only, on its UI thread: runs queued work, including work
    // posted meanwhile, until the queue is empty, then the timers that are due
    // on the clock (a timer armed during this call waits for the next one, so
    // a zero interval cannot spin here). Returns how many items and ticks ran.
    std::size_t RunPending();

    // Manual form only, on its UI thread: the thread's loop. Runs what is
    // queued and due (as RunPending), then asks `done`; while it says no, the
    // thread sleeps until work is posted, a timer falls due on the clock, Wake
    // is called or the dispatcher stops, and runs and asks again. Nothing
    // else wakes it: an idle UI thread costs nothing. Returns when `done`
    // says yes or once the dispatcher has stopped (without asking again).
    void RunUntil(const std::function<bool()>& done);

    // Makes a sleeping RunUntil ask its `done` again: a condition it reads
    // changed on another thread. Once, if it is not sleeping now. Any thread.
    void Wake();

    // Refuses new work. The threaded form runs what is already queued, then
    // its thread ends and is joined (unless Stop is called on that very
    // thread). The manual form drops what was never pumped.
    void Stop();

private:
    friend class DispatcherTimer;
    struct Queue;
    // A timer as the queue sees it; its owner arms and disarms it.
    struct TimerSlot {
        bool armed = false;
        std::uint64_t dueTick = 0;
        std::uint64_t armedInRound = 0;
        std::function<void()> onDue;
    };
    // Due `delay` from now on the process clock; false once stopped.
    bool ArmTimer(const std::shared_ptr<TimerSlot>& slot, Milliseconds delay);
    void DisarmTimer(const std::shared_ptr<TimerSlot>& slot);

    Dispatcher(std::shared_ptr<Queue> queue, bool manual);
    static void RunLoop(const std::shared_ptr<Queue>& queue);
    // Throws std::logic_error unless this is a manual dispatcher on its UI thread.
    void CheckPumping(const char* what) const;
    static void RunItem(Queue& queue, std::function<void()>& work);

    std::shared_ptr<Queue> queue_;
    bool manual_;
    std::mutex threadMutex_;
    std::thread thread_;
};

} // namespace Platform
