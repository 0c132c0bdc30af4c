// The DDC plug-in's transactions as jobs for its worker thread. Their identity
// rule lets the worker drop a queued job when an equivalent one is queued right
// behind it, so a burst of writes of one code reaches the monitor as its last
// value only. They reach the plug-in through its weak link, held for each
// monitor transaction: a job left running when the worker's stop gave up on it
// finds the plug-in gone instead of a deleted one.
#pragma once

#include "Vistrel/core/events/DataEventArgs.h"
#include "Vistrel/core/events/VcpEventArgs.h"
#include "Vistrel/core/features/IMccs.h"
#include "Vistrel/core/jobs/ILumiraJob.h"
#include "Vistrel/core/threads/IWorkToken.h"
#include "Vistrel/core/threads/WeakLink.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Lumira {

struct DdcReadResult {
    std::uint32_t display = 0;
    std::int32_t code = 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t current = 0;

    friend bool operator==(const DdcReadResult&, const DdcReadResult&) = default;
};

using DdcCompletion = std::function<void(const JobResult&)>;

// The read result a read job left; false for anything else, such as the empty
// result of a read the worker dropped for a newer identical one.
bool TakeReadResult(const JobResult& result, DdcReadResult& read);

class DdcReadJob : public ILumiraJob {
public:
    DdcReadJob(WeakLink<IMccs> target, std::uint32_t display, std::int32_t code, DdcCompletion completion = {})
        : target_(std::move(target)), display_(display), code_(code), completion_(std::move(completion))
    {
    }

    // Always a WorkResultImpl<DdcReadResult> (zeros when the read failed). The
    // completion sees only answered reads: a failed one leaves cache and events alone.
    JobResult Execute(IWorkToken* token) override;
    void Cancel() override;
    bool IsSameJob(const ILumiraJob* other) const override;

    // Whether the monitor answered; false until the job has run.
    bool Answered() const { return answered_.load(); }

private:
    WeakLink<IMccs> target_;
    std::uint32_t display_;
    std::int32_t code_;
    DdcCompletion completion_;
    std::atomic<bool> answered_{false};
};

class DdcWriteJob : public ILumiraJob {
public:
    DdcWriteJob(WeakLink<IMccs> target, std::uint32_t display, std::int32_t code, std::int32_t value)
        : target_(std::move(target)), display_(display), code_(code), value_(value)
    {
    }

    JobResult Execute(IWorkToken* token) override;
    void Cancel() override {}
    // Same display and code; the value does not count.
    bool IsSameJob(const ILumiraJob* other) const override;

private:
    WeakLink<IMccs> target_;
    std::uint32_t display_;
    std::int32_t code_;
    std::int32_t value_;
};

class IDdcEnum {
public:
    virtual ~IDdcEnum() = default;
    virtual int RunEnumeration() = 0;
};

class DdcEnumerateJob : public ILumiraJob {
public:
    DdcEnumerateJob(WeakLink<IDdcEnum> target, std::uint32_t delayMs) : target_(std::move(target)), delayMs_(delayMs)
    {
    }

    JobResult Execute(IWorkToken* token) override;
    void Cancel() override {}
    bool IsSameJob(const ILumiraJob* other) const override;

private:
    WeakLink<IDdcEnum> target_;
    std::uint32_t delayMs_;
};

class DdcBatchWriteJob : public ILumiraJob {
public:
    using Pairs = std::vector<std::pair<std::uint32_t, std::int32_t>>;

    DdcBatchWriteJob(std::int32_t code, Pairs pairs, WeakLink<IMccs> target)
        : code_(code), pairs_(std::move(pairs)), target_(std::move(target))
    {
    }

    // Writes every pair; the result is true only when every write was done.
    JobResult Execute(IWorkToken* token) override;
    void Cancel() override {}
    bool IsSameJob(const ILumiraJob* other) const override;

private:
    std::int32_t code_;
    Pairs pairs_;
    WeakLink<IMccs> target_;
};

class DdcBatchReadJob : public ILumiraJob {
public:
    DdcBatchReadJob(std::int32_t code, std::vector<std::uint32_t> displays, WeakLink<IMccs> target,
                    DdcCompletion completion = {})
        : code_(code), displays_(std::move(displays)), target_(std::move(target)), completion_(std::move(completion))
    {
    }

    // The answered reads only.
    JobResult Execute(IWorkToken* token) override;
    void Cancel() override {}
    bool IsSameJob(const ILumiraJob* other) const override;

private:
    std::int32_t code_;
    std::vector<std::uint32_t> displays_;
    WeakLink<IMccs> target_;
    DdcCompletion completion_;
};

// Waits for each read in posting order and hands its result on; runs on a
// thread of its own so the waits never block the worker.
class DdcSyncWaitJob : public ILumiraJob {
public:
    struct Read {
        std::shared_ptr<IWorkToken> token;
        std::shared_ptr<DdcReadJob> job;
    };

    DdcSyncWaitJob(std::vector<Read> reads, DdcCompletion completion)
        : reads_(std::move(reads)), completion_(std::move(completion))
    {
    }

    // Unanswered reads are waited for but not handed on.
    JobResult Execute(IWorkToken* token) override;
    void Cancel() override {}
    bool IsSameJob(const ILumiraJob*) const override { return false; }

private:
    std::vector<Read> reads_;
    DdcCompletion completion_;
};

} // namespace Lumira
