/*
 * Wraps the JSON library so that unusable input comes back as none or null for the caller to test.
 */
#include "Telmora/messages/TelmoraJson.h"

#include "Platform/json/JsonParse.h"

namespace Telmora {

std::string Dump(const OrderedJson& json)
{
    // The -1 keeps the text on one line; without the replace handler, dump throws on broken UTF-8.
    return json.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

std::string Quoted(std::string_view text)
{
    return Dump(OrderedJson(std::string(text)));
}

std::optional<OrderedJson> ParseObject(std::string_view text)
{
    OrderedJson parsed = Platform::ParseJsonOrDiscarded<OrderedJson>(text);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

const OrderedJson* MemberOf(const OrderedJson& object, std::string_view name, OrderedJson::value_t kind)
{
    auto it = object.find(std::string(name));
    if (it == object.end() || it->type() != kind)
        return nullptr;
    // Points into the caller's object, which must outlive it.
    return &*it;
}

} // namespace Telmora
