/*
 * Carries one command to a service and brings its answer back, turning UTF-8 into UTF-16 on the
 * way out and the reply into UTF-8 again. Callers of Exchange choose provider, command and
 * message, while the probe has them fixed.
 */
#include "Telmora/messages/AnalyticsExchange.h"

#include "Platform/core/Text.h"
#include "Telmora/messages/AnalyticsRoutes.h"
#include "Telmora/messages/ServiceRouteMessages.h"

namespace Telmora {

ExchangeResult Exchange(Platform::Sorvith::IRpcClient& client, std::string_view provider, std::uint32_t command,
                        std::string_view message)
{
    std::u16string reply;
    const std::int32_t result =
        client.ExecuteCommand(Platform::Utf8ToUtf16(provider), command, Platform::Utf8ToUtf16(message),
                              Platform::Sorvith::ProgressCallback{}, reply);
    // The result is tested first, so text left in reply by a failed command is neither converted
    // nor returned.
    return {result, result == 0 ? Platform::Utf16ToUtf8(reply) : std::string()};
}

ExchangeResult ProbeServiceVersion(Platform::Sorvith::IRpcClient& sysInfoClient)
{
    std::u16string reply;
    const std::int32_t result =
        sysInfoClient.ExecuteCommand(Platform::Utf8ToUtf16(SystemPropertiesProvider), VersionProbeCommand,
                                     Platform::Utf8ToUtf16(EmptyServiceMessage()), reply);
    return {result, result == 0 ? Platform::Utf16ToUtf8(reply) : std::string()};
}

} // namespace Telmora
