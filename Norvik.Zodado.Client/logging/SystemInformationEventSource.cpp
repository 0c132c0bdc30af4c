#include "Norvik.Zodado.Client/logging/SystemInformationEventSource.h"

namespace Norvik::Zodado::Logging {

SystemInformationEventSource::SystemInformationEventSource() : ZirEventSource(ProviderName, ProviderGuid) {}

SystemInformationEventSource& SystemInformationEventSource::Log()
{
    // Never destroyed: threads may still log while the process ends.
    static auto* const log = ForgettingClientIdOnReset(new SystemInformationEventSource());
    return *log;
}

} // namespace Norvik::Zodado::Logging
