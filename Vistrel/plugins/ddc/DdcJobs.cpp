/*
 * Runs monitor reads, writes and enumerations as jobs that pack their outcome into a JobResult.
 * Each transaction holds the weak link first, and a target that is gone counts as a failed
 * transaction. Read jobs also pass results to a completion, which runs inside Execute and so
 * before the job's result is returned. DdcSyncWaitJob touches no monitor: it waits on the tokens
 * of reads already posted.
 */
#include "Vistrel/plugins/ddc/DdcJobs.h"

#include "Vistrel/core/jobs/WorkResultImpl.h"

#include "Platform/core/Clock.h"

namespace Lumira {

// Parse throws on a result of another type; that is turned into false here, and the caller's read
// is left unassigned.
bool TakeReadResult(const JobResult& result, DdcReadResult& read)
{
    try {
        read = WorkResultImpl<DdcReadResult>::Parse(result);
        return true;
    } catch (const WorkResultParseException&) {
        return false;
    }
}

JobResult DdcReadJob::Execute(IWorkToken*)
{
    DdcReadResult read{display_, code_, 0, 0, 0};
    bool answered = false;
    if (const auto target = target_.Hold()) {
        answered = target->GetVCP(display_, code_, read.minimum, read.maximum, read.current);
    }
    // A failed transaction may have filled some of the fields, so they are zeroed again.
    if (!answered) {
        read.minimum = read.maximum = read.current = 0;
    }
    // Stored before the job ends, so that DdcSyncWaitJob sees the final answer once its wait is
    // over.
    answered_.store(answered);
    JobResult result;
    MakeJobResult(result, std::make_shared<WorkResultImpl<DdcReadResult>>(read));
    if (answered && completion_) {
        completion_(result);
    }
    return result;
}

void DdcReadJob::Cancel()
{
    // The completion gets a result without a value, so it must check the status before parsing.
    if (completion_) {
        JobResult cancelled;
        cancelled.status = JobResult::Cancelled;
        completion_(cancelled);
    }
}

bool DdcReadJob::IsSameJob(const ILumiraJob* other) const
{
    const auto* read = dynamic_cast<const DdcReadJob*>(other);
    return read != nullptr && read->display_ == display_ && read->code_ == code_;
}

JobResult DdcWriteJob::Execute(IWorkToken*)
{
    const auto target = target_.Hold();
    const bool done = target && target->SetVCP(display_, code_, value_);
    JobResult result;
    MakeJobResult(result, std::make_shared<WorkResultImpl<bool>>(done));
    return result;
}

bool DdcWriteJob::IsSameJob(const ILumiraJob* other) const
{
    const auto* write = dynamic_cast<const DdcWriteJob*>(other);
    return write != nullptr && write->display_ == display_ && write->code_ == code_;
}

JobResult DdcEnumerateJob::Execute(IWorkToken*)
{
    if (delayMs_ != 0) {
        Platform::GetClock().SleepFor(Platform::Milliseconds(delayMs_));
    }
    int answer = 0;
    if (const auto target = target_.Hold()) {
        answer = target->RunEnumeration();
    }
    JobResult result;
    MakeJobResult(result, std::make_shared<WorkResultImpl<int>>(answer));
    return result;
}

bool DdcEnumerateJob::IsSameJob(const ILumiraJob* other) const
{
    // The delay does not count: an immediate and a delayed enumeration are the same job.
    return dynamic_cast<const DdcEnumerateJob*>(other) != nullptr;
}

JobResult DdcBatchWriteJob::Execute(IWorkToken*)
{
    // Every pair is written; the result says whether each write was done.
    bool all = true;
    // A failed pair does not stop the loop, so one silent monitor does not keep the others from
    // being written.
    for (const auto& [display, value] : pairs_) {
        const auto target = target_.Hold();
        if (!target || !target->SetVCP(display, code_, value)) {
            all = false;
        }
    }
    JobResult result;
    MakeJobResult(result, std::make_shared<WorkResultImpl<bool>>(all));
    return result;
}

bool DdcBatchWriteJob::IsSameJob(const ILumiraJob* other) const
{
    const auto* batch = dynamic_cast<const DdcBatchWriteJob*>(other);
    if (batch == nullptr || batch->code_ != code_ || batch->pairs_.size() != pairs_.size()) {
        return false;
    }
    // Displays must match in order, values need not: {1:40, 2:40} equals {1:60, 2:60}, but not
    // {2:40, 1:40}.
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
        if (batch->pairs_[i].first != pairs_[i].first) {
            return false;
        }
    }
    return true;
}

JobResult DdcBatchReadJob::Execute(IWorkToken*)
{
    std::vector<DdcReadResult> reads;
    for (const std::uint32_t display : displays_) {
        DdcReadResult read{display, code_, 0, 0, 0};
        const auto target = target_.Hold();
        // A failed read is left out, so the result can be shorter than the display list, or empty.
        if (target && target->GetVCP(display, code_, read.minimum, read.maximum, read.current)) {
            reads.push_back(read);
        }
    }
    JobResult result;
    MakeJobResult(result, std::make_shared<WorkResultImpl<std::vector<DdcReadResult>>>(std::move(reads)));
    if (completion_) {
        completion_(result);
    }
    return result;
}

bool DdcBatchReadJob::IsSameJob(const ILumiraJob* other) const
{
    const auto* batch = dynamic_cast<const DdcBatchReadJob*>(other);
    return batch != nullptr && batch->code_ == code_ && batch->displays_ == displays_;
}

JobResult DdcSyncWaitJob::Execute(IWorkToken*)
{
    for (const auto& read : reads_) {
        // A read the worker did not take has no token to wait on.
        if (!read.token) {
            continue;
        }
        const JobResult result = read.token->Wait(-1);
        // Answered is asked only after the wait, as it is false until the job has run.
        if (completion_ && read.job && read.job->Answered()) {
            completion_(result);
        }
    }
    JobResult result;
    result.status = JobResult::Done;
    return result;
}

} // namespace Lumira
