// An event with registration tokens. Handlers run on the raising thread, over
// a copy of the list, so a handler may add or remove handlers meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace Platform::Xaml {

struct EventToken {
    std::int64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(const EventToken&, const EventToken&) = default;
};

template <class... Args>
class TypedEvent {
public:
    using Handler = std::function<void(Args...)>;

    EventToken Add(Handler handler)
    {
        std::lock_guard lock(mutex_);
        EventToken token{++last_};
        handlers_.emplace_back(token, std::move(handler));
        return token;
    }

    void Remove(EventToken token)
    {
        std::lock_guard lock(mutex_);
        std::erase_if(handlers_, [&](const auto& entry) { return entry.first == token; });
    }

    void Raise(Args... args) const
    {
        std::vector<std::pair<EventToken, Handler>> copy;
        {
            std::lock_guard lock(mutex_);
            copy = handlers_;
        }
        for (auto& entry : copy)
            entry.second(args...);
    }

    std::size_t Count() const
    {
        std::lock_guard lock(mutex_);
        return handlers_.size();
    }

private:
    mutable std::mutex mutex_;
    std::int64_t last_ = 0;
    std::vector<std::pair<EventToken, Handler>> handlers_;
};

} // namespace Platform::Xaml
