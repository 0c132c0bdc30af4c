// The JSON writer and reader under Telmora's messages: compact, members in the
// order added, text always escaped, broken UTF-8 replaced rather than refused.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace Telmora {

using OrderedJson = nlohmann::ordered_json;

std::string Dump(const OrderedJson& json);
// A JSON string literal (with its quotes) of `text`.
std::string Quoted(std::string_view text);
// None unless `text` is one JSON object.
std::optional<OrderedJson> ParseObject(std::string_view text);
// The member of that name and kind, or null.
const OrderedJson* MemberOf(const OrderedJson& object, std::string_view name, OrderedJson::value_t kind);

} // namespace Telmora
