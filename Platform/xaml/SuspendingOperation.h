// One suspension of the application (SuspendingOperation): the system waits
// until every deferral a Suspending handler took is completed. Deferrals may
// be completed from any thread; completing one twice counts once.
#pragma once

#include <atomic>
#include <memory>

namespace Platform::Xaml {

class SuspendingDeferral {
public:
    explicit SuspendingDeferral(std::shared_ptr<std::atomic<int>> outstanding) : outstanding_(std::move(outstanding)) {}
    SuspendingDeferral(const SuspendingDeferral&) = delete;
    SuspendingDeferral& operator=(const SuspendingDeferral&) = delete;
    void Complete()
    {
        if (!completed_.exchange(true))
            --*outstanding_;
    }

private:
    std::shared_ptr<std::atomic<int>> outstanding_;
    std::atomic<bool> completed_{false};
};

class SuspendingOperation {
public:
    std::shared_ptr<SuspendingDeferral> GetDeferral()
    {
        ++*outstanding_;
        return std::make_shared<SuspendingDeferral>(outstanding_);
    }
    // No deferral is outstanding: the system may suspend the process.
    bool IsComplete() const { return *outstanding_ == 0; }

private:
    std::shared_ptr<std::atomic<int>> outstanding_ = std::make_shared<std::atomic<int>>(0);
};

struct SuspendingEventArgs {
    std::shared_ptr<Xaml::SuspendingOperation> SuspendingOperation;
};

} // namespace Platform::Xaml
