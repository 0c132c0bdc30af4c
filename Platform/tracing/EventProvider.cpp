/*
 * Records each provider in the process-wide registry when it is constructed and delivers its
 * events to the sessions that take them. The WriteEvent overloads narrow down to the one with a
 * channel, which walks the registered sessions, asks each for its level and hands it the event. A
 * zero sessionCount ends a query or a write before any lock is taken. Session access goes through
 * registry.mutex, while the list of created providers has its own createdMutex. Exceptions are
 * caught and logged here because the members are noexcept and an escaping one would end the
 * process.
 */
#include "Platform/tracing/EventProvider.h"

#include "Platform/core/FailureText.h"
#include "Platform/tracing/TraceRegistry.h"

namespace Platform::Tracing {

EventProvider::EventProvider(std::string name, const GUID& guid) noexcept : name_(std::move(name)), guid_(guid)
{
    try {
        auto& registry = TraceRegistry::Instance();
        std::lock_guard lock(registry.createdMutex);
        registry.created.push_back({name_, guid_});
    } catch (...) {
        // Registration is only a record; the provider works without it.
        LogCaughtException("Tracing: recording provider ", name_);
    }
}

EventProvider::~EventProvider() = default;

bool EventProvider::IsEnabled() const noexcept
{
    // LogAlways stands for "any level" here: the other overload then only needs a session that has
    // enabled the provider.
    return IsEnabled(EventLevel::LogAlways);
}

bool EventProvider::IsEnabled(EventLevel level) const noexcept
{
    auto& registry = TraceRegistry::Instance();
    if (registry.sessionCount.load(std::memory_order_acquire) == 0)
        return false;
    try {
        std::shared_lock lock(registry.mutex);
        for (const auto* session : registry.sessions) {
            auto sessionLevel = session->LevelFor(name_, guid_);
            if (sessionLevel && (level == EventLevel::LogAlways || LevelPasses(*sessionLevel, level)))
                return true;
        }
    } catch (...) {
        LogCaughtException("Tracing: asking whether ", name_, " is enabled");
    }
    return false;
}

void EventProvider::WriteEvent(int id, EventLevel level, std::initializer_list<std::string_view> payload) noexcept
{
    if (TraceRegistry::Instance().sessionCount.load(std::memory_order_acquire) == 0)
        return;
    try {
        std::vector<std::string> fields;
        fields.reserve(payload.size());
        for (auto field : payload)
            fields.emplace_back(field);
        // The vector argument selects the next overload, so this is not a call to itself.
        WriteEvent(id, level, fields);
    } catch (...) {
        LogCaughtException("Tracing: writing event ", id, " of ", name_);

    }
}

void EventProvider::WriteEvent(int id, EventLevel level, const std::vector<std::string>& payload) noexcept
{
    WriteEvent(id, level, EventChannel::None, payload);
}

void EventProvider::WriteEvent(int id, EventLevel level, EventChannel channel,
                               const std::vector<std::string>& payload) noexcept
{
    auto& registry = TraceRegistry::Instance();
    if (registry.sessionCount.load(std::memory_order_acquire) == 0)
        return;
    try {
        // Shared, so several threads can write at once, while a session's destructor needs the
        // lock exclusively and cannot remove a session during this walk.
        std::shared_lock lock(registry.mutex);
        std::optional<TraceEvent> event;
        for (auto* session : registry.sessions) {
            auto sessionLevel = session->LevelFor(name_, guid_);
            if (!sessionLevel || !LevelPasses(*sessionLevel, level))
                continue;
            // Built for the first session that takes the event and reused for the rest, so the
            // payload is not copied into an event that nobody takes.
            if (!event)
                event = TraceEvent{name_, guid_, id, level, payload, channel};
            session->Capture(*event);
        }
    } catch (...) {
        // A write the trace cannot take is dropped, and said.
        LogCaughtException("Tracing: writing event ", id, " of ", name_);

    }

}

std::vector<ProviderRegistration> CreatedProviders()
{
    auto& registry = TraceRegistry::Instance();
    std::lock_guard lock(registry.createdMutex);
    return registry.created;
}

} // namespace Platform::Tracing
