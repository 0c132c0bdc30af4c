// Base of every concrete job: the identifier that decides supersession.
#pragma once

#include "Vistrel/core/jobs/ILumiraJob.h"

#include <cstdint>

namespace Lumira {

class LumiraJobBase : public ILumiraJob {
public:
    // Any job following an id-1 job supersedes it.
    static constexpr std::uint64_t LatestWinsId = 1;
    // From this id on, a following job with the same id supersedes.
    static constexpr std::uint64_t FirstKeyedId = 1024;

    explicit LumiraJobBase(std::uint64_t jobId = 0) : jobId_(jobId) {}

    std::uint64_t GetJobId() const { return jobId_; }
    void SetJobId(std::uint64_t jobId) { jobId_ = jobId; }

    void Cancel() override {}
    bool IsSameJob(const ILumiraJob* other) const override;

private:
    std::uint64_t jobId_;
};

} // namespace Lumira
