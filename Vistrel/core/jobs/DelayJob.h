// A job that only waits, on the process clock.
#pragma once

#include "Vistrel/core/jobs/LumiraJobBase.h"

#include <cstdint>

namespace Lumira {

class DelayJob : public LumiraJobBase {
public:
    explicit DelayJob(std::uint32_t delayMs) : delayMs_(delayMs) {}

    JobResult Execute(IWorkToken* token) override;

private:
    std::uint32_t delayMs_;
};

} // namespace Lumira
