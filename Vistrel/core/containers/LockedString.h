// A text with its own lock.
#pragma once

#include <mutex>
#include <string>
#include <utility>

namespace Lumira {

class LockedString {
public:
    std::string Get() const
    {
        std::lock_guard lock(mutex_);
        return text_;
    }

    void Set(std::string text)
    {
        std::lock_guard lock(mutex_);
        text_ = std::move(text);
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
};

} // namespace Lumira
