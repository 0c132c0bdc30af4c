/*
 * Turns each connection to a served app service into one background activation of a handler in
 * this process. InProcessAppServiceHost forwards to a shared ActivationCore, whose Activate builds
 * the trigger details, the run state and the task instance, records the run, calls the handler and
 * then reports the return to the run. Served connections reach Activate through server_,
 * in-process callers directly. Runs and counts are guarded by one mutex, which is not held while
 * the handler or a Canceled event runs.
 */
#include "Platform/winrt/BackgroundActivation.h"

#include "Platform/core/FailureText.h"
#include "Platform/winrt/AppServiceConnection.h"
#include "Platform/winrt/AppServiceServer.h"
#include "Platform/winrt/BackgroundTaskRunState.h"
#include "Platform/winrt/PackageIdentity.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace Platform::Background {

namespace Detail {

class ActivationCore : public std::enable_shared_from_this<ActivationCore> {
public:
    explicit ActivationCore(std::weak_ptr<IBackgroundActivatedHandler> handler) : handler_(std::move(handler)) {}

    void Activate(const std::string& serviceName, const std::shared_ptr<AppServiceConnection>& connection)
    {
        auto details = std::make_shared<AppServiceTriggerDetails>(serviceName, connection->CallerPackageFamilyName(),
                                                                  connection);
        // The core holds the run and the run holds this callback, so a strong pointer here would
        // make a cycle that frees neither.
        std::weak_ptr<ActivationCore> weak = weak_from_this();
        auto run = std::make_shared<RunState>(std::string(), std::string(), std::string(), [weak] {
            if (const auto core = weak.lock()) {
                core->changed_.notify_all();
            }
        });
        run->details = details;
        run->instance = std::make_shared<RunInstance>(run, details, std::string(), std::string());
        {
            std::lock_guard lock(mutex_);
            // Ended runs are dropped only here, so runs_ may hold some until the next activation;
            // Open() therefore tests each one.
            std::erase_if(runs_, [](const std::shared_ptr<RunState>& old) { return old->IsCompleted(); });
            runs_.push_back(run);
            ++started_;
        }
        changed_.notify_all();
        std::optional<std::string> failure;
        // With the handler gone nothing is called, and the run still goes on to RunReturned with
        // no failure.
        if (const auto handler = handler_.lock()) {
            // An exception of the handler stops here as text in `failure`, so it does not reach
            // the server's callback or the caller of ConnectInProcess.
            try {
                handler->OnBackgroundActivated(BackgroundActivatedEventArgs{run->instance});
            } catch (const std::exception& error) {
                failure = error.what();
                LogCaughtException("Background activation for the app service ", serviceName);
            } catch (...) {
                failure = "unknown error";
                LogCaughtException("Background activation for the app service ", serviceName);
            }
        }
        run->RunReturned(std::move(failure));
    }

    bool Serve(std::string serviceName)
    {
        std::weak_ptr<ActivationCore> weak = weak_from_this();
        return server_.Serve(serviceName, [weak, serviceName](const std::shared_ptr<AppServiceConnection>& connection) {
            const auto core = weak.lock();
            if (!core) {
                connection->Close();
                return false;
            }
            core->Activate(serviceName, connection);
            return true;
        });
    }

    void CancelAll(BackgroundTaskCancellationReason reason)
    {
        std::vector<std::shared_ptr<RunState>> runs;
        {
            std::lock_guard lock(mutex_);
            // Copied so that the events are raised without mutex_; a Canceled handler that asks
            // for ActivationCount or OpenActivations would otherwise lock it twice.
            runs = runs_;
        }
        for (const auto& run : runs) {
            if (run->MarkCanceled()) {
                run->instance->RaiseCanceled(reason);
            }
        }
    }

    void Stop() { server_.Stop(); }

    std::size_t Started() const
    {
        std::lock_guard lock(mutex_);
        return started_;
    }

    // `count` is a total since the core was made, not a number of new activations: after two, a
    // wait for 2 is already met and a wait for 3 needs one more.
    bool WaitForStarted(std::size_t count, Milliseconds timeout) const
    {
        std::unique_lock lock(mutex_);
        return GetClock().WaitFor(lock, changed_, timeout, [&] { return started_ >= count; });
    }

    std::size_t Open() const
    {
        std::lock_guard lock(mutex_);
        std::size_t open = 0;
        for (const auto& run : runs_) {
            open += run->IsCompleted() ? 0 : 1;
        }
        return open;
    }

private:
    std::weak_ptr<IBackgroundActivatedHandler> handler_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::shared_ptr<RunState>> runs_;
    std::size_t started_ = 0;
    AppServiceServer server_;
};

} // namespace Detail

InProcessAppServiceHost::InProcessAppServiceHost(std::weak_ptr<IBackgroundActivatedHandler> handler)
    : core_(std::make_shared<Detail::ActivationCore>(std::move(handler)))
{
}

InProcessAppServiceHost::~InProcessAppServiceHost()
{
    // Serving stops first, so that a late connection does not add a run after CancelAll has copied
    // the list.
    core_->Stop();
    core_->CancelAll(BackgroundTaskCancellationReason::Terminating);
}

bool InProcessAppServiceHost::Serve(std::string serviceName) { return core_->Serve(std::move(serviceName)); }

std::shared_ptr<AppServiceConnection> InProcessAppServiceHost::ConnectInProcess(std::string serviceName,
                                                                                std::string callerFamily)
{
    // Without a package identity the serving end carries an empty family name.
    const std::string own = PackageIdentity::HasIdentity() ? PackageIdentity::FamilyName() : std::string();
    auto [serving, calling] = AppServiceConnection::CreateInProcessPair(serviceName, own, std::move(callerFamily));
    core_->Activate(serviceName, serving);
    return calling;
}

void InProcessAppServiceHost::CancelAll(BackgroundTaskCancellationReason reason) { core_->CancelAll(reason); }

std::size_t InProcessAppServiceHost::ActivationCount() const { return core_->Started(); }

bool InProcessAppServiceHost::WaitForActivations(std::size_t count, Milliseconds timeout) const
{
    return core_->WaitForStarted(count, timeout);
}

std::size_t InProcessAppServiceHost::OpenActivations() const { return core_->Open(); }

} // namespace Platform::Background
