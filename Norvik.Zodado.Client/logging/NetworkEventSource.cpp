#include "Norvik.Zodado.Client/logging/NetworkEventSource.h"

namespace Norvik::Zodado::Logging {

NetworkEventSource::NetworkEventSource() : ZirEventSource(ProviderName, ProviderGuid) {}

NetworkEventSource& NetworkEventSource::Log()
{
    // Never destroyed: threads may still log while the process ends.
    static auto* const log = ForgettingClientIdOnReset(new NetworkEventSource());
    return *log;
}

} // namespace Norvik::Zodado::Logging
