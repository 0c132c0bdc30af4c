#include "Norvik.Zodado.Client/customtrigger/CustomTriggerServiceErrors.h"

#include "Norvik.Zodado.Client/rpc/ErrorParser.h"

namespace Norvik::Zodado::Client::SDKs::CustomTriggerSDK::Enums {

const Error::ErrorTable& CustomTriggerServiceErrors::ErrorMessages()
{
    static const Error::ErrorTable* const table = [] {
        const char* const texts[] = {
            "Function is not supported",
            "Internal service error",
            "Unable to do operation with null trigger id",
            "Unable to do operation with null event id",
            "The sent JSON message was invalid or had an unexpected format",
            "Error occurred while doing setup BIOS event sink",
            "Specified trigger id has not started custom trigger error",
            "Internal error, BIOS event listening stopped",
        };
        auto* codes = new Error::ErrorTable();
        std::int32_t n = 1;
        for (const char* text : texts) {
            codes->emplace(Error::ErrorParser::ServiceApplicationErrorCode(n++), text);
        }
        return codes;
    }();
    return *table;
}

} // namespace Norvik::Zodado::Client::SDKs::CustomTriggerSDK::Enums
