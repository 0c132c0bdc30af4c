/*
 * Filters a raw notification for this event's id, converts its data to a number and raises it to
 * the subscribers. Exceptions end in the handler's own catch and do not reach the code that
 * delivered the text.
 */
#include "Norvik.Zodado.Client/krel/BatteryEvent.h"

#include "Norvik.Zodado.Client/krel/BiosEventNotification.h"
#include "Norvik.Zodado.Client/rpc/JsonValueConversion.h"
#include "Platform/core/FailureText.h"

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Events {

void BatteryEvent::WmiNotificationHandler(const std::string& szData)
{
    try {
        const auto data = Detail::NotificationFor(szData, nEventId);
        if (!data) {
            return;
        }
        // One list serves both the emptiness test and the raise, so the two cannot disagree.
        const auto subscribers = Subscribers();
        if (subscribers.empty()) {
            return; // the data is not read for nobody
        }
        KrelEventArgs<std::int32_t> args(Utils::ConvertJsonValue<std::int32_t>(*data));
        Raise(subscribers, args);
    } catch (...) {
        // An unreadable notification is dropped, and said.
        ::Platform::LogCaughtException("Battery event: a notification");
    }

}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Events
