// The interface shared by the worker thread and the window-bound threads.
#pragma once

#include "Vistrel/core/jobs/Delegate.h"
#include "Vistrel/core/threads/IWorkToken.h"

#include <cstdint>
#include <memory>

namespace Lumira {

// How a job is queued on a thread.
enum class PostKind : std::int32_t {
    Normal = 0,
    // Runs at once when posted from the thread itself, else priority.
    InlineOrPriority = 1,
    Priority = 2,
};

class ILumiraThread {
public:
    virtual ~ILumiraThread() = default;

    // Runs the job and returns its result, on this thread, as seen from the caller.
    virtual JobResult Execute(const Delegate& job) = 0;
    // `token` (may be null) receives the operation when it was queued or run.
    virtual void Post(PostKind kind, const Delegate& job, std::shared_ptr<IWorkToken>* token) = 0;
    virtual void PostWithToken(const Delegate& job, std::shared_ptr<IWorkToken>* token) = 0;
    virtual bool IsInThread() const = 0;
    virtual void Start() = 0;
    virtual void Stop(std::uint32_t waitMs) = 0;
    virtual void ClearJobs() = 0;
};

} // namespace Lumira
