/*
 * Turns the one flag of a command 9 request into compact JSON text, built afresh on each call.
 */
#include "Norvik.Zodado.Client/ampora/RequestBoolValue.h"

#include <nlohmann/json.hpp>

namespace Norvik::Zodado::Client::SDKs::AmporaSDK::JsonObjects {

std::string RequestBoolValue::ToJson() const
{
    nlohmann::ordered_json json;
    json["BValue"] = BValue;
    return json.dump();
}

} // namespace Norvik::Zodado::Client::SDKs::AmporaSDK::JsonObjects
