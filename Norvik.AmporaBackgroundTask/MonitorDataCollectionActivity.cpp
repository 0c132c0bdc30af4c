/*
 * Run takes the deferral and hands Work to the guard, which completes the deferral when the
 * coroutine ends. Work chooses between the peak-shift notifier and CollectAndAnnounce, which goes
 * in order through the engine, the stored collection state, the firmware week, the notifications
 * and the app service, and stops early when a step leaves nothing to do. The window flags in
 * ICSConstants are static and shared with the selection made for the app service.
 */
#include "Norvik.AmporaBackgroundTask/MonitorDataCollectionActivity.h"

#include "Norvik.AmporaBackgroundTask/Helpers/Detached.h"
#include "Norvik.AmporaBackgroundTask/Helpers/ICSConstants.h"
#include "Norvik.AmporaBackgroundTask/Helpers/ICSServiceRequest.h"
#include "Norvik.AmporaBackgroundTask/Helpers/LocalSettings.h"
#include "Norvik.AmporaBackgroundTask/Helpers/PeakShiftHelper.h"
#include "Norvik.AmporaBackgroundTask/Helpers/TodaysWindow.h"

#include <stdexcept>

namespace Norvik::AmporaBackgroundTask {

namespace {

using Helpers::ICSConstants;
using Helpers::LocalTime;

// Name of a local setting, followed by the two values of the collection state that let a run go
// on.
constexpr std::string_view kPeakShiftEnabled = "PeakShift_Enabled";
constexpr std::string_view kOnce = "Once";
constexpr std::string_view kMoreThanOnce = "MoreThanOnce";

bool Given(const std::optional<std::string>& text) { return text && !text->empty(); }

LocalTime TodayAt(const std::optional<std::string>& text)
{
    // Absent text is parsed as empty text. A start without its stop therefore throws before any
    // notification is scheduled.
    const auto time = Helpers::ParseTodayAt(text.value_or(std::string()));
    if (!time) {
        throw std::runtime_error("String '" + text.value_or(std::string()) +
                                 "' was not recognized as a valid DateTime.");
    }
    return *time;
}

// At least one whole minute after now.
bool Ahead(LocalTime now, LocalTime time) { return Helpers::WholeMinutes(now, time) > 0; }

} // namespace

void MonitorDataCollectionActivity::Run(const std::shared_ptr<IBackgroundTaskInstance>& taskInstance)
{
    // The deferral and the helper are members, not locals, because Work goes on using them after
    // Run has returned at its first wait.
    deferralTask = taskInstance->GetDeferral();
    iCSHelper = std::make_shared<Helpers::ICSHelper>();
    RunGuardedThenComplete(deferralTask, [this] { return Work(); }, "MonitorDataCollectionActivity.Run");
}

Platform::Task<void> MonitorDataCollectionActivity::Work()
{
    if (Helpers::LocalSettingIsTrue(kPeakShiftEnabled)) {
        // The peak-shift branch returns before the try block, so neither the collection nor the
        // schedulers-off check runs in it.
        Helpers::PeakShiftHelper().EntryMethod();
        co_return;
    }
    try {
        co_await CollectAndAnnounce();
    } catch (...) {
        // The check runs on the error path too; the guard logs the error.
        Helpers::RunDetached(iCSHelper->CheckIfSchedulersAreDisabled(), "ICSHelper.CheckIfSchedulersAreDisabled",
                             iCSHelper);
        // Rethrown so that the guard around Work still sees the failure.
        throw;
    }
    // Also reached when CollectAndAnnounce returns early, as that is not an error. The helper is
    // passed along because the detached check runs on it.
    Helpers::RunDetached(iCSHelper->CheckIfSchedulersAreDisabled(), "ICSHelper.CheckIfSchedulersAreDisabled",
                         iCSHelper);
}

Platform::Task<void> MonitorDataCollectionActivity::CollectAndAnnounce()
{
    auto& helper = *iCSHelper;
    co_await helper.CreateNamedPipeClient();
    // Read only after the pipe call has ended, so a state stored during that call is seen.
    const std::string done = Helpers::ICSHelper::GetSettings(ICSConstants::dataCollectionDoneSettings);
    // Other values end the run, among them the "false" that the time-zone task stores.
    if (done != kOnce && done != kMoreThanOnce) {
        co_return;
    }
    if (done == kOnce && Helpers::LocalSettingIsTrue(ICSConstants::ICSSupported)) {
        helper.DisplayNotificationICS("", ICSConstants::icsNotifBeforeStartTimeMessage());
        // Moving from "Once" to "MoreThanOnce" keeps later runs from showing this notification
        // again. Where charging is not supported the value stays "Once".
        Helpers::ICSHelper::SetSettings(ICSConstants::dataCollectionDoneSettings, std::string(kMoreThanOnce));
    }
    co_await helper.GetPowerValue();
    if (!helper.currentData) {
        co_return;
    }
    // Only the first flag is reset here; the second may still hold a value from an earlier run in
    // this process.
    ICSConstants::enableFirstTiming = false;
    // A reference into currentData, so the week must not be read again while it is in use.
    const auto& today = Helpers::TodaysTimespan(*helper.currentData);
    // The earliest date-time stands for a window that is not set and never counts as ahead.
    LocalTime start1 = Helpers::MinLocalTime();
    LocalTime stop1 = Helpers::MinLocalTime();
    LocalTime start2 = Helpers::MinLocalTime();
    LocalTime stop2 = Helpers::MinLocalTime();
    const bool first = Given(today.Start1);
    const bool second = Given(today.Start2);
    if (first) {
        start1 = TodayAt(today.Start1);
        stop1 = TodayAt(today.Stop1);
    }
    if (second) {
        start2 = TodayAt(today.Start2);
        stop2 = TodayAt(today.Stop2);
    }
    if (!first && !second) {
        co_return;
    }
    const LocalTime now = Helpers::LocalNow();
    if (first && !second) {
        ICSConstants::enableSecondTiming = false;
        // Testing the stop as well makes a window already in progress count: at 14:00, 13:00-15:00
        // still qualifies.
        if (Ahead(now, start1) || Ahead(now, stop1)) {
            ICSConstants::enableFirstTiming = true;
        }
    } else {
        // Flags are only set here: another run of this process may have set the second.
        if (Ahead(now, start1) || Ahead(now, stop1)) {
            ICSConstants::enableFirstTiming = true;
        }
        // Independent of the first test, so both flags can be set. At 09:00, windows at
        // 13:00-15:00 and 18:00-20:00 are both announced; at 16:00 only the second is ahead.
        if (Ahead(now, start2) || Ahead(now, stop2)) {
            ICSConstants::enableSecondTiming = true;
        }
    }
    const std::string text = ICSConstants::icsNotifBeforeStartTimeMessage();
    const std::string tag(ICSConstants::icsNotifBeforeStartTimetagString);
    const std::string id(ICSConstants::icsNotifBeforeStartTimeIdString);
    // Two separate tests, not a choice, since each flagged window gets its own notification.
    if (ICSConstants::enableFirstTiming) {
        helper.ScheduledNotificationICS(Helpers::ICSHelper::SubtractTimeFromStart(start1), text, tag, id);
    }
    if (ICSConstants::enableSecondTiming) {
        helper.ScheduledNotificationICS(Helpers::ICSHelper::SubtractTimeFromStart(start2), text, tag, id);
    }
    if (!appConn) {
        // Only the request name is sent: the service reads the week and selects the window by
        // itself. The early returns above skip this request as well.
        co_await Helpers::SendICSServiceRequest(appConn, "SetECStartTime");
    }
}

} // namespace Norvik::AmporaBackgroundTask
