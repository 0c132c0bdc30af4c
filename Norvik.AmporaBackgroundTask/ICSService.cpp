/*
 * Serves one app-service request per run. Run takes the deferral and subscribes to the connection;
 * the first request to arrive claims the run and goes to HandleRequest, which awaits Decide and
 * replies only if that returns true. Decide reads the charging week, selects today's window and
 * registers or removes the monitoring tasks. RunState holds what the handler needs after Run has
 * returned, and the deferral is completed at the end of the handling.
 */
#include "Norvik.AmporaBackgroundTask/ICSService.h"

#include "Norvik.AmporaBackgroundTask/Helpers/Detached.h"
#include "Norvik.AmporaBackgroundTask/Helpers/ICSConstants.h"
#include "Norvik.AmporaBackgroundTask/Helpers/LocalSettings.h"
#include "Norvik.AmporaBackgroundTask/Helpers/Logging.h"
#include "Norvik.AmporaBackgroundTask/Helpers/TodaysWindow.h"
#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"
#include "Platform/async/FireAndForget.h"
#include "Platform/winrt/PackageIdentity.h"

namespace Norvik::AmporaBackgroundTask {

namespace {

using Helpers::ICSConstants;
using Helpers::TodaysWindowChoice;

// Request names are compared exactly, including case. Decide can also turn the first into the
// second by itself.
constexpr std::string_view kSetECStartTime = "SetECStartTime";
constexpr std::string_view kDelayECStartTime = "delayECStartTime";
constexpr std::string_view kCheckChargingTime = "CheckChargingTime";

bool FromOwnPackage(const Platform::Background::AppServiceTriggerDetails& details)
{
    // Identity is tested first, so the family name is only asked for when the process has a
    // package.
    return Platform::PackageIdentity::HasIdentity() &&
           details.CallerPackageFamilyName() == Platform::PackageIdentity::FamilyName();
}

// Steps before the reply; false when the request goes unanswered.
Platform::Task<bool> Decide(std::shared_ptr<ICSService::RunState> run, const Platform::ValueSet& message)
{
    auto& helper = run->iCSHelper;
    if (!Helpers::LocalSettingIsTrue(ICSConstants::ICSSupported)) {
        co_return false;
    }
    // A missing key throws and is logged by HandleRequest, while a value that is not a string ends
    // quietly. Neither gets a reply.
    const Platform::ValueSetValue* value = message.Lookup("request");
    if (value == nullptr) {
        throw std::out_of_range("The given key 'request' was not present in the dictionary.");
    }
    if (!std::holds_alternative<std::string>(*value)) {
        co_return false;
    }
    // A copy, because the start request may be renamed below.
    std::string request = std::get<std::string>(*value);
    // The old monitoring is removed before the week is read, so a run that ends below without a
    // selected window registers nothing in its place.
    helper.UnregisterECMonitoringBGTasks();
    co_await helper.GetPowerValue();
    const TodaysWindowChoice window = Helpers::SelectTodaysWindow(helper.currentData);
    if (window.outcome != TodaysWindowChoice::Outcome::Selected) {
        co_return false;
    }
    // Read once, so that every comparison below uses the same moment.
    const Helpers::LocalTime now = Helpers::LocalNow();
    if (request == kSetECStartTime) {
        const std::int64_t untilStart = Helpers::WholeMinutes(now, window.start);
        // Once the start has passed, the request is renamed and falls into the next block, which
        // is why that is a separate if and not an else. At 09:00 a start at 13:00 gives 240 and is
        // registered; a start at 08:00 gives -60 and becomes a delay request.
        if (untilStart < 0) {
            request = std::string(kDelayECStartTime);
        } else {
            // The minutes are 64-bit and are capped before the cast, so a huge distance cannot
            // wrap to a wrong 32-bit value.
            helper.RegisterECStartTimeMonitoringBGTasks(static_cast<std::int32_t>(std::min<std::int64_t>(untilStart, INT32_MAX)));
        }
    }
    if (request == kDelayECStartTime) {
        using Norvik::AmporaClientLibrary::ViewModel::CommonViewModel;
        // Any delay task still registered is removed before a new decision is made.
        if (const auto task = CommonViewModel::FindTask(Helpers::PowerConstants::StartECDelayProcessTaskName)) {
            task->Unregister(true);
        }
        // Counted the other way round from untilStart: a start 60 minutes ago gives +60 here.
        const std::int64_t sinceStart = Helpers::WholeMinutes(window.start, now);
        if (sinceStart < 0) {
            helper.RegisterECStartTimeMonitoringBGTasks(static_cast<std::int32_t>(std::max<std::int64_t>(sinceStart, INT32_MIN)));
        } else if (Helpers::WholeMinutes(now, window.stop) > ICSConstants::delayDuration) {
            // Delaying pays only if the window outlasts the delay: with a delay of 30, 31 minutes
            // left start it, while 30 end the monitoring. The run is passed along because the
            // helper doing the detached work lives inside it.
            Helpers::RunDetached(helper.DelayICS(), "ICSHelper.DelayICS", run);
        } else {
            helper.UnregisterECMonitoringBGTasks();
        }
    }
    if (request == kCheckChargingTime) {
        // This check compares fractions of a minute, so 30.5 minutes left still exceed a delay of
        // 30.
        if (Helpers::ExactMinutes(now, window.stop) > static_cast<double>(ICSConstants::delayDuration)) {
            Helpers::RunDetached(helper.DelayICS(), "ICSHelper.DelayICS", run);
        } else {
            helper.UnregisterECMonitoringBGTasks();
        }
    }
    // A string that matches none of the three names also gets here and is answered, provided a
    // window was selected.
    co_return true;
}

// Both pointers are taken by value, so the coroutine keeps the run and the request alive across
// its waits.
Platform::Task<void> HandleRequest(std::shared_ptr<ICSService::RunState> run,
                                   std::shared_ptr<Platform::AppServiceRequest> request)
{
    try {
        if (co_await Decide(run, request->Message())) {
            Platform::ValueSet reply;
            reply.Insert("Status", std::string("OK"));
            Helpers::RunDetached(run->iCSHelper.CheckIfSchedulersAreDisabled(), "ICSHelper.CheckIfSchedulersAreDisabled",
                                 run);
            (void)co_await request->SendResponseAsync(reply);
        }
    } catch (const std::exception& error) {
        // The error is logged and not rethrown, so the steps after the try block still run and the
        // deferral is completed.
        Helpers::Logging::WriteDebugLog("{0}", {error.what()});
    }
    Helpers::RunDetached(run->iCSHelper.CheckIfSchedulersAreDisabled(), "ICSHelper.CheckIfSchedulersAreDisabled", run);
    // Comes last, since the system may suspend or end the process once the deferral is complete.
    if (run->backgroundTaskDeferral) {
        run->backgroundTaskDeferral->Complete();
    }
}

} // namespace

ICSService::ICSService() : state_(std::make_shared<RunState>()) {}

ICSService::~ICSService()
{
    // A token of zero means no handler was added, as when Run turned the caller away.
    if (state_->appServiceconnection && requestToken_ != 0) {
        state_->appServiceconnection->RemoveRequestReceived(requestToken_);
    }
}

void ICSService::Run(const std::shared_ptr<IBackgroundTaskInstance>& taskInstance)
{
    // Taken first because requests arrive after Run has returned; without a deferral the task
    // would end there.
    state_->backgroundTaskDeferral = taskInstance->GetDeferral();
    canceledToken_ = taskInstance->AddCanceled(
        [this](const std::shared_ptr<IBackgroundTaskInstance>& sender, BackgroundTaskCancellationReason reason) {
            OnTaskCanceled(sender, reason);
        });
    const auto details =
        std::dynamic_pointer_cast<Platform::Background::AppServiceTriggerDetails>(taskInstance->TriggerDetails());
    // The cast gives null for any other kind of trigger, so that case is turned away here too.
    if (!details || !details->AppServiceConnection() || !FromOwnPackage(*details)) {
        // Another package's caller is not served: no reply, nothing runs.
        state_->backgroundTaskDeferral->Complete();
        return;
    }
    state_->appServiceconnection = details->AppServiceConnection();
    // The state owns the connection and the connection holds this handler. A strong pointer in the
    // handler would close a cycle and keep both alive.
    std::weak_ptr<RunState> weak = state_;
    requestToken_ = state_->appServiceconnection->AddRequestReceived(
        [weak](const std::shared_ptr<Platform::AppServiceRequest>& request) {
            // exchange returns the previous value, so only the first request sees false and is
            // handled, even if two arrive together.
            if (const auto run = weak.lock(); run && !run->requestTaken.exchange(true)) {
                Platform::FireAndForget(HandleRequest(run, request), "ICSService.AppConn_RequestReceived");
            }
        });
}

// Completes the deferral only; a request already being handled is not stopped.
void ICSService::OnTaskCanceled(const std::shared_ptr<IBackgroundTaskInstance>&, BackgroundTaskCancellationReason)
{
    if (state_->backgroundTaskDeferral) {
        state_->backgroundTaskDeferral->Complete();
    }
}

void ICSService::AppConn_RequestReceived(const std::shared_ptr<Platform::AppServiceConnection>&,
                                         const std::shared_ptr<Platform::AppServiceRequest>& args)
{
    // Uses the same flag as the handler added in Run, so a run is claimed once whichever way the
    // request comes in.
    if (!state_->requestTaken.exchange(true)) {
        Platform::FireAndForget(HandleRequest(state_, args), "ICSService.AppConn_RequestReceived");
    }
}

} // namespace Norvik::AmporaBackgroundTask
