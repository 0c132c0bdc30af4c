// What a job or a work operation answers: an optional value and a status.
#pragma once

#include "Vistrel/core/jobs/Object.h"

#include <cstdint>
#include <memory>

namespace Lumira {

struct JobResult {
    static constexpr std::int32_t None = 0;      // nothing was run
    static constexpr std::int32_t Done = 3;
    static constexpr std::int32_t Cancelled = 4; // only from a wait
    static constexpr std::int32_t TimedOut = 5;  // only from a wait

    std::shared_ptr<Object> value;
    std::int32_t status = None;
};

// Stores `value` as the result's value and marks the result done.
inline void MakeJobResult(JobResult& result, std::shared_ptr<Object> value)
{
    result.value = std::move(value);
    result.status = JobResult::Done;
}

} // namespace Lumira
