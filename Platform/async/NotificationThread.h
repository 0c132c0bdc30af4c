// One platform thread that hands callbacks to their receivers in the order
// they were posted, as a system service's notification thread does: the
// thread making a change never runs a receiver itself. A receiver that
// unregisters calls Cancel, which drops what is still queued for it and
// returns only once none of its callbacks is running, so it may go afterwards.
#pragma once

#include <functional>
#include <memory>
#include <thread>

namespace Platform {

class NotificationThread {
public:
    NotificationThread();
    // Waits for a running callback; destroyed from inside one of its own
    // callbacks, the thread ends by itself once that callback returns.
    ~NotificationThread();
    NotificationThread(const NotificationThread&) = delete;
    NotificationThread& operator=(const NotificationThread&) = delete;

    // `receiver` only names whom the call reaches, for Cancel; it is not used.
    void Post(const void* receiver, std::function<void()> call);
    // Called on the thread itself (from inside a callback) it cannot wait for
    // that callback and returns once the rest is dropped.
    void Cancel(const void* receiver);
    // Drops everything queued and waits for a running callback.
    void Clear();
    // Returns once the queue is empty and nothing runs (tests).
    void WaitIdle();

private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace Platform
