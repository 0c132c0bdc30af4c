/*
 * Keeps the process-wide handler lists for suspending and resuming and raises them. A suspending
 * raise passes one shared operation to the handlers, and the operation collects the deferrals they
 * take. Nothing here waits for those deferrals, so whoever raises must look at IsComplete
 * afterwards.
 */
#include "Platform/winrt/AppLifecycle.h"

#include "Platform/core/ProcessReset.h"

namespace Platform {

namespace {

struct LifecycleEvents {
    EventSource<const std::shared_ptr<SuspendingOperation>&> suspending;
    EventSource<> resuming;
};

// A process reset empties both lists; it is registered once, on first use.
LifecycleEvents& Events()
{
    static LifecycleEvents events;
    static const bool registered = (RegisterProcessReset([] {
                                        Events().suspending.Clear();
                                        Events().resuming.Clear();
                                    }),
                                    true);
    (void)registered;
    return events;
}

} // namespace

std::shared_ptr<SuspendingDeferral> SuspendingOperation::GetDeferral()
{
    auto deferral = std::make_shared<SuspendingDeferral>();
    std::lock_guard lock(mutex_);
    // The operation keeps its own reference, so a handler that drops its deferral without
    // completing it leaves the operation incomplete.
    deferrals_.push_back(deferral);
    return deferral;
}

// The answer is a snapshot: a deferral taken later can turn true back to false.
bool SuspendingOperation::IsComplete() const
{
    std::lock_guard lock(mutex_);
    for (const auto& deferral : deferrals_) {
        if (!deferral->IsCompleted()) {
            return false;
        }
    }
    return true;
}

EventToken AppLifecycle::AddSuspending(std::function<void(const std::shared_ptr<SuspendingOperation>&)> handler)
{
    return Events().suspending.Add(std::move(handler));
}

EventToken AppLifecycle::AddResuming(std::function<void()> handler)
{
    return Events().resuming.Add(std::move(handler));
}

std::shared_ptr<SuspendingOperation> AppLifecycle::RaiseSuspending()
{
    auto operation = std::make_shared<SuspendingOperation>();
    RaiseSuspending(operation);
    return operation;
}

void AppLifecycle::RaiseSuspending(const std::shared_ptr<SuspendingOperation>& operation)
{
    Events().suspending.Raise(operation);
}

void AppLifecycle::RaiseResuming()
{
    Events().resuming.Raise();
}

} // namespace Platform
