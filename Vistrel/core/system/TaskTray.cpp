#include "Vistrel/core/system/TaskTray.h"

#include "Vistrel/core/threads/IExecute.h"
#include "Vistrel/core/jobs/MemberFuncJob_T_T3.h"

#include "Platform/core/Clock.h"

namespace Lumira {

TaskTray::TaskTray() : thread_(std::make_unique<LumiraThread>()) { thread_->Start(); }

TaskTray::~TaskTray() { StopThread(); }

bool TaskTray::HasThread() const
{
    std::lock_guard lock(mutex_);
    return thread_ != nullptr;
}

void TaskTray::StopThread()
{
    std::unique_ptr<LumiraThread> thread;
    {
        std::lock_guard lock(mutex_);
        thread = std::move(thread_);
    }
    LumiraThread::StopAndDelete(thread);
}

bool TaskTray::ShowBalloonAsync(std::string_view title, std::string_view text, std::uint32_t displayMs)
{
    if (title.empty() || text.empty()) {
        return false;
    }
    auto job = std::make_shared<MemberFuncJob_T_T3<TaskTray, bool, std::string, std::string, std::uint32_t>>(
        this, &TaskTray::DoShowBalloon, std::string(title), std::string(text), displayMs);
    // A newer balloon replaces one still waiting for the worker.
    job->SetJobId(LumiraJobBase::LatestWinsId);
    std::lock_guard lock(mutex_);
    if (!thread_) {
        return false;
    }
    if (IExecute* executor = GetExecutor()) {
        executor->ExecuteOn(thread_.get(), Delegate(job), nullptr, ILumiraThread::PostInlineOrPriority);
    } else {
        thread_->Post(ILumiraThread::PostInlineOrPriority, Delegate(job), nullptr);
    }
    return false;
}

bool TaskTray::DoShowBalloon(std::string, std::string, std::uint32_t displayMs)
{
    Platform::GetClock().SleepFor(Platform::Milliseconds(displayMs == 0 ? DefaultBalloonMs : displayMs));
    return false;
}

} // namespace Lumira
