/*
 * Builds the module's error table on the first call and hands out the same table afterwards, also
 * to the request records that report a refused trigger id.
 */
#include "Norvik.Zodado.Client/customtrigger/CustomTriggerServiceErrors.h"

#include "Norvik.Zodado.Client/rpc/ServiceErrorTable.h"

namespace Norvik::Zodado::Client::SDKs::CustomTriggerSDK::Enums {

const Error::ErrorTable& CustomTriggerServiceErrors::ErrorMessages()
{
    // No code stands beside a text, so order matters: the list follows the constants from
    // 0x20000001 to 0x20000008.
    static const Error::ErrorTable* const table = Error::NumberedServiceErrors({
        "Function is not supported",
        "Internal service error",
        "Unable to do operation with null trigger id",
        "Unable to do operation with null event id",
        "The sent JSON message was invalid or had an unexpected format",
        "Error occurred while doing setup BIOS event sink",
        "Specified trigger id has not started custom trigger error",
        "Internal error, BIOS event listening stopped",
    });
    return *table;
}

} // namespace Norvik::Zodado::Client::SDKs::CustomTriggerSDK::Enums
