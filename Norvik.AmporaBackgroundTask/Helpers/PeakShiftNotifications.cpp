// The peak-shift notices: a toast and a tile update each, now or at a time.
#include "Norvik.AmporaBackgroundTask/Helpers/PeakShiftHelper.h"

#include "Platform/core/RandomNumber.h"
#include "Platform/winrt/NotificationContent.h"
#include "Platform/winrt/ResourceLoader.h"
#include "Platform/winrt/TileNotifications.h"
#include "Platform/winrt/ToastNotifications.h"

#include <stdexcept>

namespace Norvik::AmporaBackgroundTask::Helpers {

namespace {

namespace N = Platform::Notifications;

// Used for scheduled toasts only; an immediate toast takes no snooze settings.
constexpr std::chrono::seconds kSnoozeInterval{60};
constexpr std::uint32_t kMaximumSnoozeCount = 1;

// Puts the text above the logo. Without wrapping the option stays unset rather than being set to
// false.
N::TileBinding GetTileBinding(const std::string& text, bool wrap)
{
    N::TileBinding binding;
    binding.Content.Children.push_back(
        N::AdaptiveText{text, N::AdaptiveTextStyle::Base, wrap ? std::optional<bool>(true) : std::nullopt});
    binding.Content.Children.push_back(N::AdaptiveImage{std::string(PeakShiftHelper::TileImage)});
    return binding;
}

} // namespace

// The view-independent loader is used because a background task has no window of its own. The
// caller replaces an empty result with a fallback text.
std::string PeakShiftHelper::ResourceText(std::string_view key)
{
    return Platform::WinRT::ResourceLoader::GetForViewIndependentUse("Resources").GetString(key);
}

// Picks text, tag and id by start or end, records the marks, then sends toast and tile together.
// The marks are stored before the platform is called, so they are already saved if a notice
// throws.
void PeakShiftHelper::BatterySendNotification(std::int32_t kind, std::optional<LocalTime> time)
{
    // The range test depends on the four kinds being consecutive, from StartNow at 0 to
    // EndScheduled at 3.
    if (kind < StartNow || kind > EndScheduled) {
        throw std::invalid_argument("no such peak-shift notice");
    }
    const bool start = kind == StartNow || kind == StartScheduled;
    std::string text = ResourceText(start ? StartResourceKey : EndResourceKey);
    if (text.empty()) {
        text = std::string(start ? StartFallbackText : EndFallbackText);
    }
    // A start notice sets the marks to true and false, an end notice sets both true, since a
    // window that has ended has also started. With no record loaded, as for the forced end notice,
    // nothing is stored.
    if (dayRecord) {
        (*dayRecord)["startnotified"] = true;
        (*dayRecord)["endnotified"] = !start;
        StoreDayRecord();
    }
    const std::string_view tag = start ? StartTag : EndTag;
    const std::string_view id = start ? StartId : EndId;
    if (kind == StartScheduled || kind == EndScheduled) {
        ScheduledNotification(text, time, tag, id);
        ScheduledTitleUpdate(text, time);
        return;
    }
    // The empty time is what selects immediate delivery, so a time passed along with StartNow or
    // EndNow has no effect.
    ScheduledNotification(text, std::nullopt, tag, id);
    ScheduledTitleUpdate(text, std::nullopt);
    // Takes every scheduled toast whatever its id, so an EndNow must come before new toasts are
    // scheduled in a pass, or it would withdraw them too.
    if (kind == EndNow) {
        // The window is over: nothing scheduled of the application is due any more.
        const auto notifier = N::ToastNotificationManager::CreateToastNotifier();
        for (const auto& toast : notifier.GetScheduledToastNotifications()) {
            notifier.RemoveFromSchedule(toast);
        }
    }
}

// The time decides the road: with one, a toast is built from content and put on the schedule;
// without one, the filled template is shown at once. The template is prepared and checked on both
// roads, so a broken one throws either way.
void PeakShiftHelper::ScheduledNotification(const std::string& text, std::optional<LocalTime> time,
                                            std::string_view tag, std::string_view id)
{
    auto document = N::ToastNotificationManager::GetTemplateContent(N::ToastTemplateType::ToastText02);
    pugi::xml_node firstText = document->select_node("//text").node();
    if (!firstText) {
        throw std::runtime_error("the two-line toast template has no text element");
    }
    // Added as a text node, so characters such as & and < are escaped when the document is written
    // out.
    firstText.append_child(pugi::node_pcdata).set_value(text.c_str());
    pugi::xml_node toastElement = document->select_node("/toast").node();
    if (!toastElement) {
        throw std::runtime_error("the toast template has no toast element");
    }
    // The attribute is created only if the template lacks it, which avoids a duplicate.
    auto launch = toastElement.attribute("launch");
    if (!launch) {
        launch = toastElement.append_attribute("launch");
    }
    launch.set_value(std::string(LaunchPage).c_str());

    const auto notifier = N::ToastNotificationManager::CreateToastNotifier();
    if (time) {
        const Platform::LocalDateTime delivery = ToLocalDateTime(*time);
        N::ToastContent content;
        content.Visual.BindingGeneric.Children.push_back(
            N::AdaptiveText{text, N::AdaptiveTextStyle::Default, std::nullopt});
        content.Scenario = N::ToastScenario::Default;
        content.DisplayTimestamp = delivery;
        N::ScheduledToastNotification toast(content.GetXml(), delivery, kSnoozeInterval, kMaximumSnoozeCount);
        toast.Tag = std::string(tag);
        // RemoveScheduledNotifications recognises the application's peak-shift toasts by this id,
        // not by the tag.
        toast.Id = std::string(id);
        notifier.AddToSchedule(toast);
        return;
    }
    N::ToastNotification toast(document);
    toast.Tag = std::string(tag);
    notifier.Show(toast);
}

// Fills all four tile sizes from the same text, wrapped only on the wide and large ones, and sends
// them as one update, now or at the given time.
void PeakShiftHelper::ScheduledTitleUpdate(const std::string& text, std::optional<LocalTime> time)
{
    const std::int32_t n = Platform::NextRandom(0, 999);
    N::TileContent content;
    content.Visual.Branding = N::TileBranding::Name;
    content.Visual.TileSmall = GetTileBinding(text, false);
    content.Visual.TileMedium = GetTileBinding(text, false);
    content.Visual.TileWide = GetTileBinding(text, true);
    content.Visual.TileLarge = GetTileBinding(text, true);
    // A drawn number of 42 gives the tag "KOVATile42". Nothing here looks a tile up by its tag
    // later, so the number need not be kept.
    const std::string tag = std::string(TileTagPrefix) + std::to_string(n);
    const auto updater = N::TileUpdateManager::CreateTileUpdaterForApplication();
    if (time) {
        N::ScheduledTileNotification tile(content.GetXml(), ToLocalDateTime(*time));
        tile.Tag = tag;
        updater.AddToSchedule(tile);
        return;
    }
    N::TileNotification tile(content.GetXml());
    tile.Tag = tag;
    updater.Update(tile);
}

// Withdraws every scheduled tile but only the toasts with the start or end id, leaving other
// scheduled toasts alone. Notices already shown are not affected.
void PeakShiftHelper::RemoveScheduledNotifications()
{
    const auto updater = N::TileUpdateManager::CreateTileUpdaterForApplication();
    for (const auto& tile : updater.GetScheduledTileNotifications()) {
        updater.RemoveFromSchedule(tile);
    }
    const auto notifier = N::ToastNotificationManager::CreateToastNotifier();
    for (const auto& toast : notifier.GetScheduledToastNotifications()) {
        if (toast.Id == StartId || toast.Id == EndId) {
            notifier.RemoveFromSchedule(toast);
        }
    }
}

} // namespace Norvik::AmporaBackgroundTask::Helpers
