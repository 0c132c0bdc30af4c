#include "Norvik.Zodado.Client/logging/QuorvexEventSource.h"

namespace Norvik::Zodado::Logging {

QuorvexEventSource::QuorvexEventSource() : ZirEventSource(ProviderName, ProviderGuid) {}

QuorvexEventSource& QuorvexEventSource::Log()
{
    // Never destroyed: threads may still log while the process ends.
    static auto* const log = ForgettingClientIdOnReset(new QuorvexEventSource());
    return *log;
}

} // namespace Norvik::Zodado::Logging
