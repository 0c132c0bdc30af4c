// The intelligent-charging toasts and the check when the power state changes.
#include "Norvik.AmporaBackgroundTask/Helpers/ICSHelper.h"

#include "Norvik.AmporaBackgroundTask/Helpers/ICSConstants.h"
#include "Norvik.AmporaBackgroundTask/Helpers/Logging.h"
#include "Norvik.AmporaBackgroundTask/Helpers/TodaysWindow.h"
#include "Platform/winrt/NotificationContent.h"
#include "Platform/winrt/ToastNotifications.h"

namespace Norvik::AmporaBackgroundTask::Helpers {

namespace {

namespace N = Platform::Notifications;

// With the count below, a scheduled toast may come back once, a minute later.
constexpr std::chrono::seconds kSnoozeInterval{60};
constexpr std::uint32_t kMaximumSnoozeCount = 1;

// The generic toast: one line of text, stamped with its delivery time.
N::XmlDocumentPtr GenericToast(const std::string& text, const Platform::LocalDateTime& stamp)
{
    N::ToastContent content;
    content.Visual.BindingGeneric.Children.push_back(N::AdaptiveText{text, N::AdaptiveTextStyle::Default, std::nullopt});
    content.Scenario = N::ToastScenario::Default;
    content.DisplayTimestamp = stamp;
    return content.GetXml();
}

} // namespace

// Shows a two-line toast at once. Unlike ScheduledNotificationICS it catches nothing, so a failure
// reaches the caller.
void ICSHelper::DisplayNotificationICS(const std::string& title, const std::string& text)
{
    auto document = N::ToastNotificationManager::GetTemplateContent(N::ToastTemplateType::ToastText02);
    auto texts = document->select_nodes("//text");
    // The two nodes are indexed below, so a template with fewer must be refused first.
    if (texts.size() < 2) {
        throw std::runtime_error("the two-line toast template has no two text elements");
    }
    texts[0].node().text().set(title.c_str());
    texts[1].node().text().set(text.c_str());
    // If the document had no toast root, pugixml would hand back null nodes and the sound would be
    // left out without an error.
    pugi::xml_node audio = document->child("toast").append_child("audio");
    audio.append_attribute("src") = "ms-winsoundevent:Notification.SMS";
    N::ToastNotificationManager::CreateToastNotifier().Show(N::ToastNotification(document));
}

// Plans a toast for a later moment; the same time serves as delivery time and as the stamp shown.
// Errors are logged and swallowed, so the caller does not learn that nothing was scheduled.
void ICSHelper::ScheduledNotificationICS(LocalTime deliveryTime, const std::string& text, const std::string& tag,
                                         const std::string& identifier)
{
    try {
        const Platform::LocalDateTime delivery = ToLocalDateTime(deliveryTime);
        N::ScheduledToastNotification toast(GenericToast(text, delivery), delivery, kSnoozeInterval,
                                            kMaximumSnoozeCount);
        toast.Tag = tag;
        // UnScheduledNotificationICS finds the toast by this Id, not by the Tag, so both calls
        // must be given the same identifier.
        toast.Id = identifier;
        N::ToastNotificationManager::CreateToastNotifier().AddToSchedule(toast);
    } catch (const std::exception& error) {
        Logging::WriteDebugLog("{0}", {std::string("ICSHelper + ScheduledNotificationICS") + error.what()});
    }
}

// Takes back each scheduled toast with this Id, so several planned under one identifier go
// together. With no match nothing happens.
void ICSHelper::UnScheduledNotificationICS(const std::string& identifier)
{
    const auto notifier = N::ToastNotificationManager::CreateToastNotifier();
    for (const auto& toast : notifier.GetScheduledToastNotifications()) {
        if (toast.Id == identifier) {
            notifier.RemoveFromSchedule(toast);
        }
    }
}

LocalTime ICSHelper::SubtractTimeFromStart(LocalTime start)
{
    return start - std::chrono::minutes(ICSConstants::notificationBeforeStartDuration);
}

// Shows the limiting message when the machine runs on battery, is not full and is inside today's
// charging window. The power checks come first, so the firmware is not asked when they already
// decide the matter.
Platform::Task<void> ICSHelper::ShowICSIsLimitingBatteryNotificationWhenPowerChanged()
{
    try {
        // The comparison is exact: a reading of 99.5 still goes on to the window check.
        if (IsACPowerConnected() || GetBatteryPercentage() == 100.0) {
            co_return;
        }
        co_await GetPowerValue();
        // Empty when no read has succeeded so far; after a failed read the week of an earlier one
        // is used.
        if (!currentData) {
            co_return;
        }
        const TodaysWindowChoice choice = SelectTodaysWindow(currentData);
        if (choice.outcome != TodaysWindowChoice::Outcome::Selected) {
            co_return;
        }
        const LocalTime now = LocalNow();
        // Both ends are excluded: for a window from 09:00 to 11:00 the toast comes at 10:00, but
        // not at exactly 09:00 or 11:00.
        if (choice.start < now && choice.stop > now) {
            // The title is empty, so the first line of the template stays blank.
            DisplayNotificationICS("", ICSConstants::icsNotifOnStartTimeMessage());
        }
    } catch (const std::exception& error) {
        // A week the check cannot read ends it without a toast.
        Logging::WriteDebugLog("{0}", {error.what()});
    }
}

} // namespace Norvik::AmporaBackgroundTask::Helpers
