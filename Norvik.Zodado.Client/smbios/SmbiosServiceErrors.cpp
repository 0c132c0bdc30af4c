/*
 * Supplies the error table that SMBiosHelper gives to its error helper; it is built on the first
 * call and never freed.
 */
#include "Norvik.Zodado.Client/smbios/SmbiosServiceErrors.h"

#include "Norvik.Zodado.Client/rpc/ServiceErrorTable.h"

namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::Enums {

const Error::ErrorTable& SmbiosServiceErrors::ErrorMessages()
{
    // The texts follow the order of the header's codes: the fourth belongs to 0x20000004.
    // Inserting one in the middle would break that match.
    static const Error::ErrorTable* const table = Error::NumberedServiceErrors({
        "function is not supported",
        "internal service error",
        "unable to read raw data",
        "request type {0} is unknown",
        "request type {0} is not supported on system",
        "request Index {0} is not supported on system",
        "failed to encode from binary to string",
    });
    return *table;
}

} // namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::Enums
