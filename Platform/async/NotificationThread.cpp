#include "Platform/async/NotificationThread.h"

#include <algorithm>

namespace Platform {

NotificationThread::~NotificationThread()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }
}

void NotificationThread::Post(const void* receiver, std::function<void()> call)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        queue_.push_back(Item{receiver, std::move(call)});
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { Run(); });
        }
    }
    changed_.notify_all();
}

void NotificationThread::Cancel(const void* receiver)
{
    std::unique_lock lock(mutex_);
    std::erase_if(queue_, [receiver](const Item& item) { return item.receiver == receiver; });
    if (thread_.get_id() == std::this_thread::get_id()) {
        return;
    }
    changed_.wait(lock, [&] { return !(busy_ && running_ == receiver); });
}

void NotificationThread::Clear()
{
    std::unique_lock lock(mutex_);
    queue_.clear();
    if (thread_.get_id() == std::this_thread::get_id()) {
        return;
    }
    changed_.wait(lock, [&] { return !busy_; });
}

void NotificationThread::WaitIdle()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queue_.empty() && !busy_; });
}

void NotificationThread::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) {
            return;
        }
        Item item = std::move(queue_.front());
        queue_.pop_front();
        running_ = item.receiver;
        busy_ = true;
        lock.unlock();
        item.call();
        item.call = nullptr;
        lock.lock();
        busy_ = false;
        running_ = nullptr;
        changed_.notify_all();
    }
}

} // namespace Platform
