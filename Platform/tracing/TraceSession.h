// A trace session (listener): enables providers at a level and captures what they write.
//
// While a session lives, each event of a provider it enabled, at a level the
// session takes, is kept in Events() and, for a session made with a file name,
// appended as one line to <StateRoot()>/log/<fileName>:
//   provider<TAB>id<TAB>level<TAB>field1<TAB>field2...
// (tab, CR, LF and backslash in fields written as \t, \r, \n, \\).
// Destroying the session disables everything it enabled. Nothing here throws.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/tracing/EventLevel.h"
#include "Platform/tracing/TraceEvent.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Tracing {

class TraceSession {
public:
    TraceSession() noexcept;
    // `fileName` is one plain file name (no separators, not "." or ".."); any
    // other text leaves the session without a file (FilePath() is nullopt).
    explicit TraceSession(std::string_view fileName) noexcept;
    ~TraceSession();
    TraceSession(const TraceSession&) = delete;
    TraceSession& operator=(const TraceSession&) = delete;

    // Enabling again replaces the level.
    void EnableProvider(std::string_view providerName, EventLevel level = EventLevel::Verbose) noexcept;
    void EnableProvider(const GUID& providerGuid, EventLevel level = EventLevel::Verbose) noexcept;
    void DisableProvider(std::string_view providerName) noexcept;
    void DisableProvider(const GUID& providerGuid) noexcept;

    std::vector<TraceEvent> Events() const;
    std::vector<TraceEvent> EventsOf(std::string_view providerName) const;
    void Clear() noexcept;

    std::optional<std::filesystem::path> FilePath() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace Platform::Tracing
