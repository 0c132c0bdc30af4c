// A multicast event whose subscriptions are tokens: destroying the token
// removes the handler, and waits for a call of it that is running on another
// thread, so no handler runs once its token is gone. Raising from any thread
// is safe; handlers run on the raising thread, outside the event's lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Platform {

namespace Detail {

struct EventSubscriptionBase {
    std::recursive_mutex callMutex; // held while the handler runs
    std::atomic<bool> alive{true};
};

} // namespace Detail

// Removes its handler when destroyed or reset. Movable, not copyable.
class EventToken {
public:
    EventToken() = default;
    explicit EventToken(std::shared_ptr<Detail::EventSubscriptionBase> subscription)
        : subscription_(std::move(subscription))
    {
    }
    EventToken(EventToken&&) noexcept = default;
    EventToken& operator=(EventToken&& other) noexcept
    {
        if (this != &other) {
            Reset();
            subscription_ = std::move(other.subscription_);
        }
        return *this;
    }
    EventToken(const EventToken&) = delete;
    EventToken& operator=(const EventToken&) = delete;
    ~EventToken() { Reset(); }

    void Reset()
    {
        if (auto subscription = std::move(subscription_)) {
            std::lock_guard lock(subscription->callMutex);
            subscription->alive = false;
        }
    }
    explicit operator bool() const { return subscription_ != nullptr; }

private:
    std::shared_ptr<Detail::EventSubscriptionBase> subscription_;
};

template <class... Args>
class EventSource {
public:
    using Handler = std::function<void(Args...)>;

    [[nodiscard]] EventToken Add(Handler handler)
    {
        auto subscription = std::make_shared<Subscription>();
        subscription->handler = std::move(handler);
        std::lock_guard lock(mutex_);
        Prune();
        subscriptions_.push_back(subscription);
        return EventToken(subscription);
    }

    bool HasHandlers() const
    {
        std::lock_guard lock(mutex_);
        for (const auto& subscription : subscriptions_) {
            if (subscription->alive) {
                return true;
            }
        }
        return false;
    }

    // Calls every live handler; a handler's exception goes to the raiser.
    void Raise(Args... args) const
    {
        std::vector<std::shared_ptr<Subscription>> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = subscriptions_;
        }
        for (const auto& subscription : snapshot) {
            std::lock_guard call(subscription->callMutex);
            if (subscription->alive) {
                subscription->handler(args...);
            }
        }
    }

    void Clear()
    {
        std::lock_guard lock(mutex_);
        subscriptions_.clear();
    }

private:
    struct Subscription : Detail::EventSubscriptionBase {
        Handler handler;
    };

    void Prune()
    {
        std::erase_if(subscriptions_,
                      [](const std::shared_ptr<Subscription>& subscription) { return !subscription->alive; });
    }

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Subscription>> subscriptions_;
};

} // namespace Platform
