/*
 * Turns a firmware notification into an XML document and raises it to the subscribers. The handler
 * picks out the data for its own event number, converts it to an integer, builds the document and
 * only then looks for subscribers. Exceptions end in the handler's log entry and do not reach
 * whoever delivered the notification.
 */
#include "Norvik.Zodado.Client/krel/PrivacyPanelEvent.h"

#include "Norvik.Zodado.Client/krel/BiosEventNotification.h"
#include "Norvik.Zodado.Client/krel/KrelDocument.h"
#include "Norvik.Zodado.Client/krel/KrelSdkHelper.h"
#include "Norvik.Zodado.Client/rpc/JsonValueConversion.h"
#include "Platform/core/FailureText.h"

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Events {

void PrivacyPanelEvent::WmiNotificationHandler(const std::string& szData)
{
    try {
        const auto data = Detail::NotificationFor(szData, nEventId);
        // A notification without data for this event is dropped without a log entry.
        if (!data) {
            return;
        }
        std::string document;
        if (!ConvertEventDataToXml(Utils::ConvertJsonValue<std::uint64_t>(*data), document)) {
            return;
        }
        const auto subscribers = Subscribers();
        if (subscribers.empty()) {
            return;
        }
        KrelEventArgs<std::string> args(std::move(document));
        Raise(subscribers, args);
    } catch (...) {
        // An unreadable notification is dropped, and said.
        ::Platform::LogCaughtException("Privacy panel event: a notification");
    }

}

// For 0xFF32FE the state byte is 0xFE = 254, the visibility 0x32 = 50 and the control 0xFF,
// written as "Invoke". Bits above the third byte are ignored.
bool PrivacyPanelEvent::ConvertEventDataToXml(std::uint64_t ulEventData, std::string& szEventData) const
{
    try {
        Helper::Detail::KrelOutputDocument document("PrivacyPaneEventOutput");
        Helper::Detail::AppendTextElement(
            document.Data(), "State",
            Helper::KrelSdkHelper::ConvertPrivacyPanelStateToString(static_cast<std::int32_t>(ulEventData & 0xFF)));
        Helper::Detail::AppendTextElement(document.Data(), "Visibility", std::to_string((ulEventData >> 8) & 0xFF));
        Helper::Detail::AppendTextElement(document.Data(), "Control",
                                          ((ulEventData >> 16) & 0xFF) == 0xFF ? "Invoke" : "None");
        szEventData = document.ToString();
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Events
