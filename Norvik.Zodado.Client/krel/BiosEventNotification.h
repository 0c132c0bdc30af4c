// Reading one BIOS event notification text of the service: a JSON object with
// "eventId" and "eventData". Nullopt for text that is not such an object (or
// nests deeper than Platform::MaxJsonNesting) or whose id differs from the one wanted.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Detail {

// The notification's "eventData" member when its "eventId" (a number or a
// text) reads as `eventId`; the member may still be missing.
std::optional<nlohmann::json> NotificationFor(std::string_view text, std::int32_t eventId);

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Detail
