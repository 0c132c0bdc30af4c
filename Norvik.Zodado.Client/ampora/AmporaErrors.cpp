/*
 * Lends out one shared table of the module's error texts, built on first use.
 */
#include "Norvik.Zodado.Client/ampora/AmporaErrors.h"

#include "Norvik.Zodado.Client/rpc/ServiceErrorTable.h"

namespace Norvik::Zodado::Client::SDKs::AmporaSDK::Enums {

const Error::ErrorTable& AmporaErrors::ErrorMessages()
{
    // Names stand in the order of the codes in AmporaErrors, starting at 0x20000001; keep both in
    // step.
    static const Error::ErrorTable* const table = Error::NumberedServiceErrors({
        "FUNCTION_NOT_FOUND", "ERROR_AMPORA_INTERNAL_SERVER_ERROR", "FAILED_TO_PARSE_JSON_ERROR",
        "OLED_REGISTRY_ERROR", "OLED_INTERNAL_ERROR", "COMMAND_FAILURE",
    });
    return *table;
}

} // namespace Norvik::Zodado::Client::SDKs::AmporaSDK::Enums
