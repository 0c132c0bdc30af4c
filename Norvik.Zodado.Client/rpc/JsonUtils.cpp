#include "Norvik.Zodado.Client/rpc/JsonUtils.h"

#include <stdexcept>

namespace Norvik::Zodado::Client::Utils {

nlohmann::json JsonUtils::ParseReplyObject(std::string_view text)
{
    nlohmann::json reply = nlohmann::json::parse(text, nullptr, true, true);
    if (!reply.is_object()) {
        throw std::invalid_argument(std::string("the reply is a JSON ") + reply.type_name() + ", not an object");
    }
    return reply;
}

} // namespace Norvik::Zodado::Client::Utils
