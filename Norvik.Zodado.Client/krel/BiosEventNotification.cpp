/*
 * Parses a notification, matches its event id and extracts the data; each mismatch answers nullopt
 * instead of throwing, so handlers can ignore events meant for others.
 */
#include "Norvik.Zodado.Client/krel/BiosEventNotification.h"

#include "Norvik.Zodado.Client/rpc/JsonValueConversion.h"
#include "Platform/json/JsonParse.h"

#include <string>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Detail {

std::optional<nlohmann::json> NotificationFor(std::string_view text, std::int32_t eventId)
{
    // Malformed text yields a discarded value, which is no object and so fails the next check.
    const nlohmann::json notification = Platform::ParseJsonOrDiscarded(text);
    if (!notification.is_object() || notification.empty()) {
        return std::nullopt;
    }
    const auto id = notification.find("eventId");
    if (id == notification.end()) {
        return std::nullopt;
    }
    // Compared as text, so 20 and "20" both name event 20.
    const std::optional<std::string> idText = Utils::ConvertJsonValue<std::optional<std::string>>(*id);
    if (!idText || *idText != std::to_string(eventId)) {
        return std::nullopt;
    }
    const auto data = notification.find("eventData");
    // A matching event without data gives a JSON null inside the optional, which callers can tell
    // from nullopt.
    return data == notification.end() ? nlohmann::json() : *data;
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Detail
