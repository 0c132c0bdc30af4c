// Process-wide table of providers and live sessions (internal to the tracing stand-in).
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/tracing/EventProvider.h"
#include "Platform/tracing/TraceSession.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

namespace Platform::Tracing {

struct EnableEntry {
    std::optional<std::string> name;
    std::optional<GUID> guid;
    EventLevel level = EventLevel::Verbose;
};

struct TraceSession::Impl {
    std::vector<EnableEntry> enables;       // guarded by the registry's lock
    mutable std::mutex eventsMutex;
    std::vector<TraceEvent> events;         // guarded by eventsMutex
    std::optional<std::filesystem::path> file;

    // Level at which this session takes the provider, if at all.
    std::optional<EventLevel> LevelFor(const std::string& name, const GUID& guid) const;
    void Capture(const TraceEvent& event) noexcept;
};

class TraceRegistry {
public:
    static TraceRegistry& Instance();

    std::shared_mutex mutex;
    std::vector<TraceSession::Impl*> sessions;     // guarded by mutex
    std::atomic<std::size_t> sessionCount{0};

    std::mutex createdMutex;
    std::vector<ProviderRegistration> created;     // guarded by createdMutex
};

} // namespace Platform::Tracing
