/*
 * Runs posted work and due timers on one thread: a thread of its own after Create, or the creating
 * thread after CreateManual, which must then pump with RunPending or RunUntil. The shared state
 * sits in Queue behind its mutex, and work runs with that mutex released, so an item may post, arm
 * timers or stop the dispatcher. Waiting items go before due timers. After Stop, new work is
 * refused; a threaded dispatcher still runs what was queued, a manual one drops it.
 */
#include "Platform/async/Dispatcher.h"

#include "Platform/core/FailureText.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Platform {

// The UI thread holds the queue too, so it may outlive a Dispatcher that was
// released from one of its own work items.
struct Dispatcher::Queue {
    std::mutex mutex;
    std::condition_variable workReady;
    std::deque<std::function<void()>> items;
    bool stopped = false;
    std::thread::id owner;
    // Timers armed on this queue; a timer that went is dropped on the next look.
    std::vector<std::weak_ptr<TimerSlot>> timers;
    // Counts manual pumps, so a timer armed during one waits for the next.
    std::uint64_t round = 0;
    // Moves on every arm and disarm, so a waiting loop looks at the timers again.
    std::uint64_t timerGeneration = 0;
    // Set by Wake, taken by the sleep it ends.
    bool woken = false;
    std::function<bool(std::exception_ptr)> onError;

    // Call with the mutex held. Forgets slots that are gone and gives the earliest armed tick, or
    // nothing when no timer is armed.
    std::optional<std::uint64_t> NextDue()
    {
        std::optional<std::uint64_t> next;
        std::erase_if(timers, [](const std::weak_ptr<TimerSlot>& weak) { return weak.expired(); });
        for (const auto& weak : timers)
            if (auto slot = weak.lock(); slot && slot->armed && (!next || slot->dueTick < *next))
                next = slot->dueTick;
        return next;
    }

    // With `lock` held on `mutex`: sleeps until work waits, the queue stops,
    // Wake is called or a timer is due on the clock, and for nothing else.
    void Sleep(std::unique_lock<std::mutex>& lock)
    {
        for (;;) {
            // The flag is taken only when neither stop nor work ends the sleep first; otherwise it
            // stays set and ends the next one.
            if (stopped || !items.empty() || std::exchange(woken, false))
                return;
            // If the loop sleeps towards tick 500 and a timer is armed for 200, the count moves,
            // the wait ends and the next round sleeps towards 200.
            const std::uint64_t generation = timerGeneration;
            auto interrupted = [&] { return stopped || !items.empty() || woken || timerGeneration != generation; };
            const auto next = NextDue();
            if (!next) {
                workReady.wait(lock, interrupted);
                continue;
            }
            Clock& clock = GetClock();
            const std::uint64_t now = clock.TickCount64();
            // Must come before the subtraction below, which is unsigned and would wrap for a tick
            // already past.
            if (now >= *next)
                return;
            clock.WaitFor(lock, workReady, Milliseconds(*next - now),
                          [&] { return interrupted() || GetClock().TickCount64() >= *next; });
        }
    }

    // Disarms and hands out the timers due at `now` that were armed before round `limit`, earliest first.
    std::vector<std::function<void()>> TakeDue(std::uint64_t now, std::uint64_t limit)
    {
        std::vector<std::shared_ptr<TimerSlot>> due;
        if (stopped)
            return {};
        for (const auto& weak : timers)
            if (auto slot = weak.lock(); slot && slot->armed && slot->dueTick <= now && slot->armedInRound < limit)
                due.push_back(std::move(slot));
        std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a->dueTick < b->dueTick; });
        std::vector<std::function<void()>> work;
        for (auto& slot : due) {
            // A timer goes off once per arming; to repeat, it has to be armed again.
            slot->armed = false;
            // A copy, so the work can still run if the slot is released meanwhile.
            work.push_back(slot->onDue);
        }
        return work;
    }
};

namespace {

// Weak, so a thread does not keep its dispatcher alive.
thread_local std::weak_ptr<Dispatcher> tCurrent;

} // namespace

void Dispatcher::RunItem(Queue& queue, std::function<void()>& work)
{
    try {
        work();
    } catch (...) {
        std::function<bool(std::exception_ptr)> onError;
        {
            std::lock_guard lock(queue.mutex);
            // Copied under the lock but called outside it, so a handler may itself use the
            // dispatcher.
            onError = queue.onError;
        }
        bool taken = false;
        try {
            // True means the handler dealt with the error. A missing handler, false, or a throw
            // from the handler all lead to the log line below.
            taken = onError && onError(std::current_exception());
        } catch (...) {
        }
        if (!taken)
            LogCaughtException("Dispatcher: work item");
    }

    // Whatever the work captured goes now, before the next item.
    work = nullptr;
}

void Dispatcher::RunLoop(const std::shared_ptr<Queue>& queue)
{
    std::unique_lock lock(queue->mutex);
    for (;;) {
        // Looked at before the stop flag, so work queued before Stop still runs. The loop does
        // end, since Post refuses more once stopped.
        if (!queue->items.empty()) {
            std::function<void()> work = std::move(queue->items.front());
            queue->items.pop_front();
            lock.unlock();
            RunItem(*queue, work);
            lock.lock();
            continue;
        }
        if (queue->stopped) {
            return;
        }
        // The highest limit lets all due timers through, as rounds matter only to manual pumping.
        auto due = queue->TakeDue(GetClock().TickCount64(), UINT64_MAX);
        if (due.empty()) {
            queue->Sleep(lock);
            continue;
        }
        lock.unlock();
        for (auto& work : due) {
            RunItem(*queue, work);
        }
        lock.lock();
    }
}

Dispatcher::Dispatcher(std::shared_ptr<Queue> queue, bool manual) : queue_(std::move(queue)), manual_(manual) {}

std::shared_ptr<Dispatcher> Dispatcher::Create()
{
    auto queue = std::make_shared<Queue>();
    std::shared_ptr<Dispatcher> dispatcher(new Dispatcher(queue, false));
    // Held until owner is set. The new thread needs this mutex before it can run an item, so
    // HasThreadAccess is already right for the first one.
    std::lock_guard lock(queue->mutex);
    dispatcher->thread_ = std::thread([queue, weak = std::weak_ptr<Dispatcher>(dispatcher)] {
        tCurrent = weak;
        RunLoop(queue);
    });
    queue->owner = dispatcher->thread_.get_id();
    return dispatcher;
}

std::shared_ptr<Dispatcher> Dispatcher::CreateManual()
{
    auto queue = std::make_shared<Queue>();
    queue->owner = std::this_thread::get_id();
    std::shared_ptr<Dispatcher> dispatcher(new Dispatcher(queue, true));
    tCurrent = dispatcher;
    return dispatcher;
}

std::shared_ptr<Dispatcher> Dispatcher::Current() { return tCurrent.lock(); }

Dispatcher::~Dispatcher() { Stop(); }

bool Dispatcher::Post(std::function<void()> work)
{
    if (!work) {
        return false;
    }
    {
        std::lock_guard lock(queue_->mutex);
        // Refused work is destroyed after the lock is released, so a destructor that resumes a
        // coroutine, as CallerContext's does, may call back in here.
        if (queue_->stopped) {
            return false;
        }
        queue_->items.push_back(std::move(work));
    }
    queue_->workReady.notify_one();
    return true;
}

Task<void> Dispatcher::RunAsync(std::function<void()> work)
{
    if (!work) {
        return Task<void>::FromException(std::make_exception_ptr(std::invalid_argument("no work given")));
    }
    TaskCompletionSource<void> completion;
    Task<void> task = completion.GetTask();
    // An exception ends up in the task and never reaches RunItem, so the unhandled-error handler
    // does not see it.
    bool queued = Post([completion, work = std::move(work)] {
        try {
            work();
        } catch (...) {
            completion.SetException(std::current_exception());
            return;
        }
        completion.SetResult();
    });
    if (!queued) {
        // Fails the task already taken, so no abandoned one is left behind unread.
        completion.SetException(std::make_exception_ptr(std::runtime_error("the dispatcher has stopped")));
    }
    return task;
}

void Dispatcher::SetUnhandledErrorHandler(std::function<bool(std::exception_ptr)> handler)
{
    std::lock_guard lock(queue_->mutex);
    queue_->onError = std::move(handler);
}

bool Dispatcher::HasThreadAccess() const
{
    std::lock_guard lock(queue_->mutex);
    return queue_->owner == std::this_thread::get_id();
}

void Dispatcher::CheckPumping(const char* what) const
{
    if (!manual_) {
        throw std::logic_error(std::string(what) + " is for a manual dispatcher");
    }
    if (!HasThreadAccess()) {
        throw std::logic_error(std::string(what) + " must be called on the dispatcher's thread");
    }
}

// Pumps, tests done, then sleeps. A condition changed by another thread without posting work needs
// Wake, or the test is not repeated. Without a condition it runs until Stop.
void Dispatcher::RunUntil(const std::function<bool()>& done)
{
    CheckPumping("RunUntil");
    for (;;) {
        RunPending();
        if (done && done()) {
            return;
        }
        std::unique_lock lock(queue_->mutex);
        // A Wake that came after the test above is remembered in the flag, so this returns at once
        // instead of missing it.
        queue_->Sleep(lock);
        if (queue_->stopped) {
            return;
        }
    }
}

void Dispatcher::Wake()
{
    {
        std::lock_guard lock(queue_->mutex);
        queue_->woken = true;
    }
    queue_->workReady.notify_all();
}

std::size_t Dispatcher::RunPending()
{
    CheckPumping("RunPending");
    std::uint64_t round = 0;
    {
        std::lock_guard lock(queue_->mutex);
        // A timer armed during round 5 is marked 5, and this pump takes only marks below 5. A
        // zero-delay timer that re-arms itself therefore runs once per pump instead of keeping it
        // busy forever. Posted items have no such limit and run in the same pump.
        round = ++queue_->round;
    }
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> work;
        std::vector<std::function<void()>> due;
        {
            std::lock_guard lock(queue_->mutex);
            if (!queue_->items.empty()) {
                work = std::move(queue_->items.front());
                queue_->items.pop_front();
            } else {
                due = queue_->TakeDue(GetClock().TickCount64(), round);
                if (due.empty()) {
                    return ran;
                }
            }
        }
        if (work) {
            RunItem(*queue_, work);
            ++ran;
        }
        for (auto& tick : due) {
            RunItem(*queue_, tick);
            ++ran;
        }
    }
}

bool Dispatcher::ArmTimer(const std::shared_ptr<TimerSlot>& slot, Milliseconds delay)
{
    const auto now = GetClock().TickCount64();
    {
        std::lock_guard lock(queue_->mutex);
        if (queue_->stopped) {
            return false;
        }
        slot->armed = true;
        // Armed at tick 1000 with a delay of 250 it is due at 1250; a negative delay makes it due
        // at once. Arming again replaces the earlier due time.
        slot->dueTick = now + static_cast<std::uint64_t>(delay.count() < 0 ? 0 : delay.count());
        slot->armedInRound = queue_->round;
        // Listed once however often it is armed, because TakeDue would hand out a slot listed
        // twice two times.
        if (std::none_of(queue_->timers.begin(), queue_->timers.end(),
                         [&](const std::weak_ptr<TimerSlot>& weak) { return weak.lock() == slot; })) {
            queue_->timers.push_back(slot);
        }
        ++queue_->timerGeneration;
    }
    queue_->workReady.notify_all();
    return true;
}

void Dispatcher::DisarmTimer(const std::shared_ptr<TimerSlot>& slot)
{
    {
        std::lock_guard lock(queue_->mutex);
        slot->armed = false;
        ++queue_->timerGeneration;
    }
    queue_->workReady.notify_all();
}

void Dispatcher::Stop()
{
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(queue_->mutex);
        queue_->stopped = true;
        if (manual_) {
            // Moved out under the lock but destroyed after it, since the destructors may run code
            // that calls this dispatcher.
            dropped.swap(queue_->items);
        }
    }
    queue_->workReady.notify_all();
    // Dropped work fails its RunAsync tasks; their awaiters run here, unlocked.
    dropped.clear();

    // Keeps two threads calling Stop from both joining. A later call finds nothing joinable and
    // returns.
    std::lock_guard lock(threadMutex_);
    if (thread_.joinable()) {
        // A thread cannot join itself, which happens when the last reference goes in one of its
        // own items. Detached, it finishes on the queue it shares.
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }
}

} // namespace Platform
