#include "Norvik.Zodado.Client/logging/QuillerEventSource.h"

namespace Norvik::Zodado::Logging {

QuillerEventSource::QuillerEventSource() : ZirEventSource(ProviderName, ProviderGuid) {}

QuillerEventSource& QuillerEventSource::Log()
{
    // Never destroyed: threads may still log while the process ends.
    static auto* const log = ForgettingClientIdOnReset(new QuillerEventSource());
    return *log;
}

} // namespace Norvik::Zodado::Logging
