/*
 * Implements the listener's side: a session registers its Impl, edits the list of providers it
 * wants, and reads back what providers captured into it. The enables list is changed under the
 * registry's exclusive lock because writers read it under the shared one, while events and the
 * file path are guarded by eventsMutex. If construction fails, impl_ stays null and the other
 * methods do nothing or return empty results. The destructor unregisters the Impl before it is
 * freed.
 */
#include "Platform/tracing/TraceSession.h"

#include "Platform/core/FailureText.h"
#include "Platform/core/StateRoot.h"
#include "Platform/tracing/TraceRegistry.h"

#include <algorithm>

namespace Platform::Tracing {

namespace {

bool IsPlainFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // Refusing both separators and NUL keeps the result a single component inside the log folder
    // on every platform.
    return std::none_of(name.begin(), name.end(), [](char c) { return c == '/' || c == '\\' || c == '\0'; });
}

void Register(TraceSession::Impl* impl)
{
    auto& registry = TraceRegistry::Instance();
    std::unique_lock lock(registry.mutex);
    registry.sessions.push_back(impl);
    // Stored under the lock, so the count follows the list; providers read it without the lock to
    // skip work when it is zero.
    registry.sessionCount.store(registry.sessions.size(), std::memory_order_release);
}

} // namespace

TraceSession::TraceSession() noexcept
{
    try {
        impl_ = std::make_shared<Impl>();
        Register(impl_.get());
    } catch (...) {
        LogCaughtException("Tracing: starting a session");
        impl_.reset();
    }
}

// The delegated constructor has already registered the session, so any early return below leaves
// it working in memory, just without a file.
TraceSession::TraceSession(std::string_view fileName) noexcept : TraceSession()
{
    if (!impl_ || !IsPlainFileName(fileName))
        return;
    try {
        auto folder = StateRoot() / "log";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec)
            return;
        // Capture reads the path under the same mutex.
        std::lock_guard lock(impl_->eventsMutex);
        impl_->file = folder / std::string(fileName);
    } catch (...) {
        LogCaughtException("Tracing: opening the session file ", fileName);
    }
}

TraceSession::~TraceSession()
{
    if (!impl_)
        return;
    auto& registry = TraceRegistry::Instance();
    // The exclusive lock waits for writes in progress, which use the raw Impl pointer. The lock
    // ends with this body, and impl_ is released only after that.
    std::unique_lock lock(registry.mutex);
    // After a process reset the pointer is no longer listed; the erase then finds nothing and the
    // count is still set from the real size.
    std::erase(registry.sessions, impl_.get());
    registry.sessionCount.store(registry.sessions.size(), std::memory_order_release);
}

void TraceSession::EnableProvider(std::string_view providerName, EventLevel level) noexcept
{
    if (!impl_)
        return;
    try {
        std::unique_lock lock(TraceRegistry::Instance().mutex);
        for (auto& entry : impl_->enables) {
            // An enable by name and one by GUID are separate entries, even when both mean the same
            // provider, so only an entry of the same kind is updated.
            if (entry.name && *entry.name == providerName) {
                entry.level = level;
                return;
            }
        }
        impl_->enables.push_back({std::string(providerName), std::nullopt, level});
    } catch (...) {
        LogCaughtException("Tracing: enabling provider ", providerName);
    }
}

void TraceSession::EnableProvider(const GUID& providerGuid, EventLevel level) noexcept
{
    if (!impl_)
        return;
    try {
        std::unique_lock lock(TraceRegistry::Instance().mutex);
        for (auto& entry : impl_->enables) {
            if (entry.guid && *entry.guid == providerGuid) {
                entry.level = level;
                return;
            }
        }
        impl_->enables.push_back({std::nullopt, providerGuid, level});
    } catch (...) {
        LogCaughtException("Tracing: enabling a provider by its GUID");
    }

}

void TraceSession::DisableProvider(std::string_view providerName) noexcept
{
    if (!impl_)
        return;
    std::unique_lock lock(TraceRegistry::Instance().mutex);
    // Entries made by GUID stay, so a provider enabled both ways is still taken after this.
    std::erase_if(impl_->enables, [&](const EnableEntry& e) { return e.name && *e.name == providerName; });
}

void TraceSession::DisableProvider(const GUID& providerGuid) noexcept
{
    if (!impl_)
        return;
    std::unique_lock lock(TraceRegistry::Instance().mutex);
    std::erase_if(impl_->enables, [&](const EnableEntry& e) { return e.guid && *e.guid == providerGuid; });
}

std::vector<TraceEvent> TraceSession::Events() const
{
    if (!impl_)
        return {};
    std::lock_guard lock(impl_->eventsMutex);
    // Returns a copy, which the caller can read while writers go on adding events.
    return impl_->events;
}

std::vector<TraceEvent> TraceSession::EventsOf(std::string_view providerName) const
{
    std::vector<TraceEvent> out;
    for (auto& event : Events()) {
        if (event.provider == providerName)
            out.push_back(std::move(event));
    }
    return out;
}

void TraceSession::Clear() noexcept
{
    if (!impl_)
        return;
    std::lock_guard lock(impl_->eventsMutex);
    impl_->events.clear();
}

std::optional<std::filesystem::path> TraceSession::FilePath() const
{
    if (!impl_)
        return std::nullopt;
    std::lock_guard lock(impl_->eventsMutex);
    return impl_->file;
}

} // namespace Platform::Tracing
