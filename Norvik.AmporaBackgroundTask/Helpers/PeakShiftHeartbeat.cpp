// The monthly heartbeat event: sent once a month with the user's consent.
#include "Norvik.AmporaBackgroundTask/Helpers/PeakShiftHelper.h"

#include "Norvik.AmporaClientLibrary/Helpers/AppVersion.h"
#include "Norvik.Analytics/DataClasses/PeakShiftTempDataClasses.h"
#include "Platform/winrt/DateTimeFormat.h"
#include "Platform/winrt/LocalDateTime.h"

#include <stdexcept>
#include <variant>

namespace Norvik::AmporaBackgroundTask::Helpers {

namespace {

using Analytics::Consent::ProcessingPermissionValue;

// PeakShiftHelper::EntryMethod reads the stamp under this same key through its own constant, so
// the two texts must stay equal or the month already served is never recognised.
constexpr std::string_view kHeartbeat = "heartbeat";
constexpr std::string_view kMonthStamp = "MM-yyyy";

// The stamp is compared for equality alone, so month before year does no harm: "03-2025" against
// "04-2025" simply differs.
std::string MonthStamp() { return Platform::FormatDateTime(Platform::LocalDateTime::Now(), kMonthStamp); }

// Gives any stored value a text for the event: a missing one becomes empty, a Boolean "True" or
// "False", an integer its decimal digits. Whatever is left gets a fixed type name instead of its
// contents.
std::string TextForm(const std::optional<Platform::ApplicationDataValue>& value)
{
    if (!value) {
        return "";
    }
    return std::visit(
        [](const auto& held) -> std::string {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return held;
            } else if constexpr (std::is_same_v<T, bool>) {
                return held ? "True" : "False";
            } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint32_t>) {
                return std::to_string(held);
            } else {
                return "Windows.Storage.ApplicationDataCompositeValue";
            }
        },
        *value);
}

bool IsTrue(const std::optional<Platform::ApplicationDataValue>& value)
{
    if (!value) {
        return false;
    }
    if (const auto* flag = std::get_if<bool>(&*value)) {
        return *flag;
    }
    if (const auto* text = std::get_if<std::string>(&*value)) {
        // The size test comes first and keeps the four index reads in range. Setting bit 0x20
        // folds ASCII case: 'T' is 0x54 and becomes 0x74, which is 't', so "TRUE" and "True" both
        // pass while "true " fails on its length.
        return text->size() == 4 && (((*text)[0] | 0x20) == 't') && (((*text)[1] | 0x20) == 'r') &&
               (((*text)[2] | 0x20) == 'u') && (((*text)[3] | 0x20) == 'e');
    }
    return false;
}

} // namespace

// Replaces any earlier session with a new one. It has to run before the consent check, which
// answers false without a session, and before ValidateHeartBeat, which throws without one.
void PeakShiftHelper::StartAnalyticsSession()
{
    const std::string version = AmporaClientLibrary::Helpers::AppVersion::GetAppVersion();
    analyticsSession = std::make_shared<Analytics::Session::AnalyticsSession>(
        std::string(AnalyticsAppName), version, Analytics::Session::DataEmitterType::RPC, std::string(),
        std::string("initiated_default_setting"));
}

bool PeakShiftHelper::ConsentPermissionCheck()
{
    if (!analyticsSession) {
        return false;
    }
    // The call's return code is dropped; only a consent object that was filled in counts, so a
    // failed read ends as no consent.
    std::optional<Analytics::Consent::ConsentObject> consent;
    (void)analyticsSession->GetConsent(consent);
    if (!consent || !consent->ProcessingPermissions) {
        // A record without permissions gives no consent: absent ones are Unknown.
        return false;
    }
    const auto& permissions = *consent->ProcessingPermissions;
    // One accepted permission of the three is enough.
    return permissions.Marketing == ProcessingPermissionValue::Accepted ||
           permissions.ProductEnhancement == ProcessingPermissionValue::Accepted ||
           permissions.Support == ProcessingPermissionValue::Accepted;
}

// Relies on heartbeatStamp having been loaded from the settings by the caller. A stamp equal to
// the current month ends the call before an event is built.
void PeakShiftHelper::ValidateHeartBeat()
{
    if (!analyticsSession) {
        throw std::logic_error("the heartbeat needs an analytics session");
    }
    const Platform::LocalDateTime began = Platform::LocalDateTime::Now();
    if (heartbeatStamp && *heartbeatStamp == Platform::FormatDateTime(began, kMonthStamp)) {
        return;
    }
    Analytics::PeakShiftTempDataClasses event;
    retCode = analyticsSession->RegisterDataClass(&Analytics::PeakShiftTempDataClasses::StaticType());
    event.DateTime = began;
    event.EventId = TextForm(localSettings.Lookup("UniqueEventId"));
    event.EventCategory = "Status";
    event.EventType = "Config";
    event.EventName = "AppState";
    event.EventPar1 = IsTrue(localSettings.Lookup("IsPeakenabled")) ? "Enabled" : "Disabled";
    event.EventPar2 = "heartbeat";
    // The data class is registered before this call. Its return code is overwritten here, so only
    // the collect result decides whether to go on.
    retCode = analyticsSession->CollectEvent(&event);
    // Leaving here keeps the old stamp in the settings, so a later run in the same month tries
    // again.
    if (retCode != 0) {
        return;
    }
    retCode = analyticsSession->SendEvents();
    localSettings.Insert(kHeartbeat, MonthStamp());
}

} // namespace Norvik::AmporaBackgroundTask::Helpers
