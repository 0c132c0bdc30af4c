// An event-tracing provider (event source) known by name and GUID.
//
// Creating a provider registers it (CreatedProviders() lists every registration
// of the process in order). WriteEvent delivers to every TraceSession that has
// enabled the provider (by name, exact case, or by GUID) at a level that takes
// the event; with no such session nothing is written. Nothing here throws: a
// write that cannot be delivered is dropped.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/tracing/EventChannel.h"
#include "Platform/tracing/EventLevel.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Tracing {

class EventProvider {
public:
    EventProvider(std::string name, const GUID& guid) noexcept;
    ~EventProvider();
    EventProvider(const EventProvider&) = delete;
    EventProvider& operator=(const EventProvider&) = delete;

    const std::string& Name() const noexcept { return name_; }
    const GUID& Guid() const noexcept { return guid_; }

    // True when some session has enabled this provider, at any level.
    bool IsEnabled() const noexcept;
    // True when some session would take an event of `level`.
    bool IsEnabled(EventLevel level) const noexcept;

    void WriteEvent(int id, EventLevel level, std::initializer_list<std::string_view> payload) noexcept;
    void WriteEvent(int id, EventLevel level, const std::vector<std::string>& payload) noexcept;
    // An event declared for an event-log channel.
    void WriteEvent(int id, EventLevel level, EventChannel channel, const std::vector<std::string>& payload) noexcept;

private:
    std::string name_;
    GUID guid_;
};

struct ProviderRegistration {
    std::string name;
    GUID guid;
};

// Every provider created in this process, in creation order (destroyed ones included).
std::vector<ProviderRegistration> CreatedProviders();

} // namespace Platform::Tracing
