#include "Norvik.Zodado.Client/smbios/SmbiosServiceErrors.h"

#include "Norvik.Zodado.Client/rpc/ErrorParser.h"

namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::Enums {

const Error::ErrorTable& SmbiosServiceErrors::ErrorMessages()
{
    static const Error::ErrorTable* const table = [] {
        const char* const texts[] = {
            "function is not supported",
            "internal service error",
            "unable to read raw data",
            "request type {0} is unknown",
            "request type {0} is not supported on system",
            "request Index {0} is not supported on system",
            "failed to encode from binary to string",
        };
        auto* errors = new Error::ErrorTable();
        std::int32_t n = 1;
        for (const char* text : texts) {
            errors->emplace(Error::ErrorParser::ServiceApplicationErrorCode(n++), text);
        }
        return errors;
    }();
    return *table;
}

} // namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::Enums
