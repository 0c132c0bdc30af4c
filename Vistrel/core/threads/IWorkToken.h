// The caller's handle of a posted job.
#pragma once

#include "Vistrel/core/jobs/JobResult.h"

#include <cstdint>

namespace Lumira {

class IWorkToken {
public:
    virtual ~IWorkToken() = default;

    // Time-out in milliseconds; only -1 (no limit) is told apart from the rest.
    virtual JobResult Wait(std::int32_t timeoutMs) = 0;
    // Returns the state before the call.
    virtual std::int32_t Cancel() = 0;
    virtual std::uint32_t GetId() const = 0;
    virtual JobResult GetResult() const = 0;
    virtual std::int32_t GetProgress() const = 0;
    virtual void SetProgress(std::int32_t progress) = 0;
    virtual std::int32_t GetState() const = 0;
};

} // namespace Lumira
