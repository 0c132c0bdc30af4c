// The process's Suspending and Resuming notifications, heard by what lives
// apart from the application object (the file loggers). The system's
// suspension and resumption of the application (SuspendApplication and
// ResumeApplication of Platform/xaml) raise them right after the application
// object's own events; a process without an application object raises them
// itself. A suspending handler may take a deferral; suspension ends when
// every deferral taken has been completed.
#pragma once

#include "Platform/core/EventSource.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform {

class SuspendingDeferral {
public:
    // Idempotent.
    void Complete() { completed_ = true; }
    bool IsCompleted() const { return completed_; }

private:
    std::atomic<bool> completed_{false};
};

class SuspendingOperation {
public:
    std::shared_ptr<SuspendingDeferral> GetDeferral();
    // True when no deferral was taken or all were completed.
    bool IsComplete() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<SuspendingDeferral>> deferrals_;
};

class AppLifecycle {
public:
    [[nodiscard]] static EventToken AddSuspending(std::function<void(const std::shared_ptr<SuspendingOperation>&)> handler);
    [[nodiscard]] static EventToken AddResuming(std::function<void()> handler);

    // Raise on the calling thread; RaiseSuspending returns the operation so a
    // test can see whether its deferrals were completed.
    static std::shared_ptr<SuspendingOperation> RaiseSuspending();
    // Raises it for an operation that other handlers share.
    static void RaiseSuspending(const std::shared_ptr<SuspendingOperation>& operation);
    static void RaiseResuming();
};

} // namespace Platform
