/*
 * Turns Info, Warn and Error calls into events of one trace provider. The three methods differ
 * just in event id and level and meet in Write, which adds the client id and keeps exceptions from
 * the caller. The id is the package family name, cached under clientIdLock until a process reset
 * clears it.
 */
#include "Norvik.Zodado.Client/logging/ZirEventSource.h"

#include "Platform/core/FailureText.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/winrt/PackageIdentity.h"

namespace Norvik::Zodado::Logging {

using Platform::Tracing::EventLevel;

ZirEventSource::ZirEventSource(std::string_view name, const GUID& guid) : provider(std::string(name), guid) {}

std::string ZirEventSource::ClientId()
{
    // Held while the name is read, so threads that come first together read it once. If the read
    // throws, the cache stays empty and the next call tries again.
    std::lock_guard lock(clientIdLock);
    if (!clientId) {
        clientId = Platform::PackageIdentity::FamilyName();
    }
    // The copy is made under the lock, as a reset may clear the cached text right after.
    return *clientId;
}

void ZirEventSource::RegisterClientIdReset(ZirEventSource& source)
{
    Platform::RegisterProcessReset([&source] {
        std::lock_guard lock(source.clientIdLock);
        source.clientId.reset();
    });
}

void ZirEventSource::Info(std::string_view message)
{
    Write(InfoEventId, EventLevel::Informational, message);
}

void ZirEventSource::Warn(std::string_view message)
{
    Write(WarnEventId, EventLevel::Warning, message);
}

void ZirEventSource::Error(std::string_view message)
{
    Write(ErrorEventId, EventLevel::Error, message);
}

void ZirEventSource::Write(int id, EventLevel level, std::string_view message) noexcept
{
    // A line that cannot be written is dropped; logging never fails its caller.
    try {
        // Read before the enabled test, so even a line that nobody listens to fills the cache.
        const std::string client = ClientId();
        if (!provider.IsEnabled()) {
            return;
        }
        provider.WriteEvent(id, level, {message, std::string_view(client)});
    } catch (...) {
        ::Platform::LogCaughtException("Client log: writing event ", id);
    }

}

} // namespace Norvik::Zodado::Logging
