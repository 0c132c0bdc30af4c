#include "Norvik.Zodado.Client/logging/ApplicationHelperEventSource.h"

namespace Norvik::Zodado::Logging {

ApplicationHelperEventSource::ApplicationHelperEventSource() : ZirEventSource(ProviderName, ProviderGuid) {}

ApplicationHelperEventSource& ApplicationHelperEventSource::Log()
{
    // Never destroyed: threads may still log while the process ends.
    static auto* const log = ForgettingClientIdOnReset(new ApplicationHelperEventSource());
    return *log;
}

} // namespace Norvik::Zodado::Logging
