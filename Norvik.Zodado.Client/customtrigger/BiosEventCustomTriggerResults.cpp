/*
 * Supplies the texts for the start and stop results other than success; the map is built on the
 * first call, and later callers get a reference to that same constant object.
 */
#include "Norvik.Zodado.Client/customtrigger/BiosEventCustomTriggerResults.h"

namespace Norvik::Zodado::Client::SDKs::CustomTriggerSDK::Enums {

const std::map<std::int32_t, std::string>& BiosEventCustomTriggerResults::ResultMessages()
{
    static const std::map<std::int32_t, std::string> messages{
        {SameTriggerIdHasAlreadyStartedCustomTrigger, "Same trigger id has already started custom trigger"},
        {SpecifiedTriggerIdHasNotStartedCustomTrigger, "Specified trigger id has not started custom trigger"},
    };
    return messages;
}

} // namespace Norvik::Zodado::Client::SDKs::CustomTriggerSDK::Enums
