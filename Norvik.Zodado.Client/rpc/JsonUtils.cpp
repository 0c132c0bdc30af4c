/*
 * Parses a service reply and insists that its top level is an object.
 */
#include "Norvik.Zodado.Client/rpc/JsonUtils.h"

#include "Platform/json/JsonParse.h"

#include <stdexcept>

namespace Norvik::Zodado::Client::Utils {

nlohmann::json JsonUtils::ParseReplyObject(std::string_view text)
{
    nlohmann::json reply = Platform::ParseJsonOrThrow(text, Platform::JsonComments::Ignored);
    // On an array or a bare value, find would simply give end, and GetResultFromResponse would
    // return a default as if the member were absent.
    if (!reply.is_object()) {
        throw std::invalid_argument(std::string("the reply is a JSON ") + reply.type_name() + ", not an object");
    }
    return reply;
}

} // namespace Norvik::Zodado::Client::Utils
