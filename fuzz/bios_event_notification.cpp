// One BIOS event notification text as the service sends it while an event is
// listened for, handed to each event's reader, and read for any event id.
#include "Norvik.Zodado.Client/krel/BatteryEvent.h"
#include "Norvik.Zodado.Client/krel/BiosEventNotification.h"
#include "Norvik.Zodado.Client/krel/PrivacyPanelEvent.h"
#include "Norvik.Zodado.Client/rpc/JsonValueConversion.h"
#include "fuzz/support/FuzzInput.h"

#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Norvik::Zodado::Client::SDKs::KrelSDK;
    // Never registered, so no listening starts: the handlers read and drop.
    static auto* battery = new Events::BatteryEvent();
    static auto* privacyPanel = new Events::PrivacyPanelEvent();

    Fuzz::FuzzInput input(data, size);
    const auto eventId = static_cast<std::int32_t>(input.UInt32());
    const std::string text(input.Rest());
    battery->WmiNotificationHandler(text);
    privacyPanel->WmiNotificationHandler(text);
    try {
        if (auto eventData = Detail::NotificationFor(text, eventId)) {
            // What the battery event's and the privacy panel event's subscribers would receive.
            (void)Norvik::Zodado::Client::Utils::ConvertJsonValue<std::int32_t>(*eventData);
            std::string document;
            (void)privacyPanel->ConvertEventDataToXml(
                Norvik::Zodado::Client::Utils::ConvertJsonValue<std::uint64_t>(*eventData), document);
        }
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
        // data that is no number
    }
    return 0;
}
