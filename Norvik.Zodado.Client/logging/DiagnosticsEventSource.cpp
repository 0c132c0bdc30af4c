#include "Norvik.Zodado.Client/logging/DiagnosticsEventSource.h"

namespace Norvik::Zodado::Logging {

DiagnosticsEventSource::DiagnosticsEventSource() : ZirEventSource(ProviderName, ProviderGuid) {}

DiagnosticsEventSource& DiagnosticsEventSource::Log()
{
    // Never destroyed: threads may still log while the process ends.
    static auto* const log = ForgettingClientIdOnReset(new DiagnosticsEventSource());
    return *log;
}

} // namespace Norvik::Zodado::Logging
