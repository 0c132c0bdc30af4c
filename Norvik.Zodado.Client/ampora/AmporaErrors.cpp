#include "Norvik.Zodado.Client/ampora/AmporaErrors.h"

#include "Norvik.Zodado.Client/rpc/ErrorParser.h"

namespace Norvik::Zodado::Client::SDKs::AmporaSDK::Enums {

const Error::ErrorTable& AmporaErrors::ErrorMessages()
{
    static const Error::ErrorTable* const table = [] {
        const char* const texts[] = {
            "FUNCTION_NOT_FOUND", "ERROR_AMPORA_INTERNAL_SERVER_ERROR", "FAILED_TO_PARSE_JSON_ERROR",
            "OLED_REGISTRY_ERROR", "OLED_INTERNAL_ERROR", "COMMAND_FAILURE",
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

} // namespace Norvik::Zodado::Client::SDKs::AmporaSDK::Enums
