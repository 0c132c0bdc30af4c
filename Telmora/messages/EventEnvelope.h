// The client-route payload of a collect: the caller's events under one
// "appsession" object of the current session.
//   {"events":[{"appsession":{"V":"2.0","DT":..,"1":..,...,"8":"User"},"data":[<events>]}]}
#pragma once

#include "Platform/winrt/LocalDateTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Telmora {

struct EnvelopeSession {
    std::string AppName;
    std::string AppVersion;
    std::string SessionId;        // 36-character lower-case UUID
    std::int32_t SecondsSinceStart = 0;
    std::string UserId;           // "" when there is none
    std::string OperatingSystem;  // "major.minor.build.ubr" or "Unknown"
};

// None when `eventText` is not a JSON object whose "events" is an array.
// Name, version and user id are JSON-escaped, so any text keeps the envelope valid.
std::optional<std::string> BuildEventEnvelope(const EnvelopeSession& session, const Platform::LocalDateTime& now,
                                              std::string_view eventText);

} // namespace Telmora
