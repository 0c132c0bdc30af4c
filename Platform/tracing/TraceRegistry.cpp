/*
 * Holds the one registry that providers and sessions share, and the session side of a delivery. A
 * writing provider calls LevelFor to learn whether a session takes it, then Capture to store the
 * event in memory and, if the session has a file, as a line of text. LevelFor relies on the caller
 * holding the registry's mutex; Capture locks eventsMutex itself, because several writers may
 * reach one session together.
 */
#include "Platform/tracing/TraceRegistry.h"

#include "Platform/core/FailureText.h"
#include "Platform/core/ProcessReset.h"

#include <fstream>


namespace Platform::Tracing {

TraceRegistry& TraceRegistry::Instance()
{
    // Never destroyed: providers may write from other threads while the process ends.
    static auto* registry = [] {
        auto* made = new TraceRegistry();
        // No provider made yet, and a session still alive hears nothing more;
        // its owner still ends it.
        RegisterProcessReset([made] {
            {
                std::lock_guard lock(made->createdMutex);
                made->created.clear();
            }
            std::unique_lock lock(made->mutex);
            // Only the pointers are dropped here; each Impl still belongs to its TraceSession.
            made->sessions.clear();
            made->sessionCount.store(0, std::memory_order_release);
        });
        return made;
    }();
    return *registry;
}

std::optional<EventLevel> TraceSession::Impl::LevelFor(const std::string& name, const GUID& guid) const
{
    for (const auto& entry : enables) {
        // The first matching entry decides: a provider enabled by name at Error and afterwards by
        // GUID at Verbose is taken at Error.
        if ((entry.name && *entry.name == name) || (entry.guid && *entry.guid == guid))
            return entry.level;
    }
    return std::nullopt;
}

namespace {

std::string EscapeField(const std::string& field)
{
    std::string out;
    out.reserve(field.size());
    for (char c : field) {
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        // Escaping the backslash too keeps a typed "\t" distinct from a real tab.
        case '\\': out += "\\\\"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

void TraceSession::Impl::Capture(const TraceEvent& event) noexcept
{
    try {
        std::lock_guard lock(eventsMutex);
        events.push_back(event);
        if (!file)
            return;
        std::string line = EscapeField(event.provider) + '\t' + std::to_string(event.id) + '\t' +
                           std::to_string(static_cast<int>(event.level));
        for (const auto& field : event.payload)
            line += '\t' + EscapeField(field);
        line += '\n';
        // Opened and closed for each event, so the line is readable once Capture returns. Binary
        // mode keeps the line end a single LF on Windows, and eventsMutex keeps lines of different
        // threads from mixing.
        std::ofstream out(*file, std::ios::app | std::ios::binary);
        out << line;
    } catch (...) {
        LogCaughtException("Tracing: keeping an event of ", event.provider);
    }

}

} // namespace Platform::Tracing
