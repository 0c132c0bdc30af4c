/*
 * Keeps the process's current window tracker in a CurrentInstance holder that shares ownership
 * with callers, and empties it only for the tracker named by the caller.
 */
#include "Vistrel/partition/IWindowTracker.h"

#include "Vistrel/partition/CurrentInstance.h"

namespace Lumira {

void SetCurrentWindowTracker(std::shared_ptr<IWindowTracker> value)
{
    CurrentInstance<IWindowTracker>::Set(std::move(value));
}

std::shared_ptr<IWindowTracker> CurrentWindowTracker()
{
    return CurrentInstance<IWindowTracker>::Get();
}

void ClearCurrentWindowTracker(const IWindowTracker* tracker)
{
    CurrentInstance<IWindowTracker>::ClearIf(tracker);
}

} // namespace Lumira
