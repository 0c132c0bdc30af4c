/*
 * Writes the BIOS event filter as a JSON object with one member, so event id 5 gives
 * {"filterEvent":5}.
 */
#include "Norvik.Zodado.Client/wmi/FilterBiosEventRequest.h"

#include "Norvik.Zodado.Client/wmi/Constants.h"

#include <nlohmann/json.hpp>

namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects {

std::string FilterBiosEventRequest::ToJson() const
{
    nlohmann::ordered_json json;
    json[Constants::FilterEventJsonName] = FilterEvent;
    return json.dump();
}

} // namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects
