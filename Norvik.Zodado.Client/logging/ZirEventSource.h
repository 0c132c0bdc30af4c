// What the six providers share: one registered trace provider with the events
// Info (1), Warn (2) and Error (3), each carrying the message and the client id.
#pragma once

#include "Norvik.Zodado.Client/logging/IZirEventSource.h"
#include "Platform/core/WinTypes.h"
#include "Platform/tracing/EventProvider.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Norvik::Zodado::Logging {

class ZirEventSource : public IZirEventSource {
public:
    static constexpr int InfoEventId = 1;
    static constexpr int WarnEventId = 2;
    static constexpr int ErrorEventId = 3;

    ZirEventSource(const ZirEventSource&) = delete;
    ZirEventSource& operator=(const ZirEventSource&) = delete;

    std::string ClientId() override;
    void Info(std::string_view message) override;
    void Warn(std::string_view message) override;
    void Error(std::string_view message) override;

    const std::string& Name() const noexcept { return provider.Name(); }
    const GUID& Guid() const noexcept { return provider.Guid(); }

protected:
    ZirEventSource(std::string_view name, const GUID& guid);
    ~ZirEventSource() override = default;

    // For the singletons' Log(): `source` lives as long as the process, and a
    // process reset makes it read the client id again.
    template <class Source>
    static Source* ForgettingClientIdOnReset(Source* source)
    {
        RegisterClientIdReset(*source);
        return source;
    }

private:
    static void RegisterClientIdReset(ZirEventSource& source);
    void Write(int id, Platform::Tracing::EventLevel level, std::string_view message) noexcept;

    Platform::Tracing::EventProvider provider;
    // Filled on first use; any thread may be first.
    std::mutex clientIdLock;
    std::optional<std::string> clientId;
};

} // namespace Norvik::Zodado::Logging
