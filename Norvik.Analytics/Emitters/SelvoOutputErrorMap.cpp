/*
 * Looks up numeric codes for texts by exact comparison over two constant tables, one for error
 * names and one for complete replies. Both public functions go through Find and give nullopt for
 * an unlisted text, leaving the fallback to the caller.
 */
#include "Norvik.Analytics/Emitters/SelvoOutputErrorMap.h"

#include <array>
#include <utility>

namespace Norvik::Analytics {

namespace {

// The array size is written out, so change it with the entries: too small does not compile, and
// too large leaves blank entries that match an empty key with code 0.
constexpr std::array<std::pair<std::string_view, std::int32_t>, 19> kErrorNames = {{
    {"GenericError", 1},
    {"ApplicationIsNotConnected", 8},
    {"ApplicationAlreadyConnectedInOtherPipe", 9},
    {"ApplicationPipeNotMatch", 10},
    {"ApplicationIsNotAuthorizedToConnect", 11},
    {"DataclassIsNotAuthorizedForThisApplication", 12},
    {"InvalidDataclassRegistration", 13},
    {"MalformedDataclass", 14},
    {"MalformedJson", 15},
    {"UnregisteredDataclass", 16},
    {"DataclassNotFollowRegisteredFormat", 17},
    {"NotRightAccessToWrite", 18},
    {"UnableToSetConsentForManagedDevice", 19},
    {"MalformedOrUnknownMessage", 20},
    {"ApplicationNotSigned", 23},
    {"QuotaExceeded", 24},
    {"ErrorIODataclassRegistration", 26},
    {"InvalidDatetimeFormat", 27},
    {"DateTimeFieldIsRequired", 28},
}};

// The whole text must match, final period included; 23 is also the code of ApplicationNotSigned
// above.
constexpr std::array<std::pair<std::string_view, std::int32_t>, 2> kWholeReplies = {{
    {"Certification validation failed for this peer", 23},
    {"Max number of concurrent connections was reached.", 25},
}};

template <class Table>
std::optional<std::int32_t> Find(const Table& table, std::string_view key)
{
    for (const auto& [text, code] : table) {
        if (text == key)
            return code;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::int32_t> SelvoOutputErrorCode(std::string_view name)
{
    return Find(kErrorNames, name);
}

std::optional<std::int32_t> WholeReplyCode(std::string_view reply)
{
    return Find(kWholeReplies, reply);
}

} // namespace Norvik::Analytics
