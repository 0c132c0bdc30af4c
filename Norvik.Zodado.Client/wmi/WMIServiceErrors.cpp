/*
 * Supplies the service's error texts as one table, built on the first call and shared by all later
 * ones. The texts carry no codes of their own, so their order ties them to the constants in the
 * header.
 */
#include "Norvik.Zodado.Client/wmi/WMIServiceErrors.h"

#include "Norvik.Zodado.Client/rpc/ServiceErrorTable.h"

namespace Norvik::Zodado::Client::SDKs::WMISDK::Enums {

const Error::ErrorTable& WMIServiceErrors::ErrorMessages()
{
    // The first text belongs to 0x20000001 and the tenth, about an already registered
    // notification, to 0x2000000A. A text inserted or removed in the middle would shift the
    // meaning of those after it, so new ones go at the end together with a new constant.
    static const Error::ErrorTable* const table = Error::NumberedServiceErrors({
        "function is not supported",
        "internal service error",
        "unable to do operation with null command",
        "unable to do operation with null command type",
        "unable to do operation with null input data size",
        "unable to do operation with null input data",
        "input data is invalid, such input data and input data size are inconsistent",
        "unable to do operation with null return data size",
        "return data size is invalid, the size must be 0, 4, 128, 1024, or 4096",
        "BIOS event notification is already registered",
        "BIOS event notification is not registered",
        "unable to do operation with null property name",
        "property name is invalid",
        "unable to do operation with null WMI class name",
        "WMI class name is invalid",
        "filter for querying WMI is invalid",
        "unable to do operation with null WMI namespace",
        "WMI namespace is invalid",
        "specified BIOS event id for filtering is invalid",
        "unable to do operation with null name",
        "unable to do operation with null value",
        "The sent JSON message was invalid or had an unexpected format",
        "Output message is larger than max output message size",
        "Not implementednon this OS",
        "Requested SMBios structure type is unknown",
        "Requested index of the SMBios structure is not supported",
        "Norvik ACPI Create File Error",
        "Norvik ACPI Device IO Control Error",
    });
    // Nothing here frees the table, so callers may keep the reference.
    return *table;
}

} // namespace Norvik::Zodado::Client::SDKs::WMISDK::Enums
