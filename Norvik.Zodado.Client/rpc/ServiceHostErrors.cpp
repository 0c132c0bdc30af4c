/*
 * Holds the one table of service host texts, which `RpcErrorHelper` reads for statuses of that
 * origin.
 */
#include "Norvik.Zodado.Client/rpc/ServiceHostErrors.h"

namespace Norvik::Zodado::Client::Error {

const ErrorTable& ServiceHostErrors::Errors()
{
    // Built on the first call, with thread-safe initialization, and shared afterwards. The entry
    // without text is deliberate data: it makes the lookup return no text instead of the
    // unknown-error wording.
    static const ErrorTable errors{
        {NorvikServiceHostNullParam, "Service host received invalid null parameter"},
        {NorvikServiceHostNotReady, std::nullopt},
        {NorvikServiceHostErrorStartingSession, "An error occured when trying to start the client session"},
        {NorvikServiceHostModuleIsNull, "The specified service module has been destroyed"},
        {NorvikServiceHostInvalidModuleName, "The specified service module name is invalid"},
        {NorvikServiceHostUnableToLoadModule, "The specified service module failed to load"},
    };
    return errors;
}

} // namespace Norvik::Zodado::Client::Error
