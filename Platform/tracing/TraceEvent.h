// One event as a trace session captured it.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/tracing/EventChannel.h"
#include "Platform/tracing/EventLevel.h"

#include <string>
#include <vector>

namespace Platform::Tracing {

struct TraceEvent {
    std::string provider;             // provider name
    GUID providerGuid;
    int id = 0;
    EventLevel level = EventLevel::LogAlways;
    std::vector<std::string> payload; // fields in declared order
    EventChannel channel = EventChannel::None;

    // The service client's providers write (message, clientId); absent fields read as "".
    std::string Message() const { return payload.size() > 0 ? payload[0] : std::string(); }
    std::string ClientId() const { return payload.size() > 1 ? payload[1] : std::string(); }
};

} // namespace Platform::Tracing
