// Writes a request record of texts that holds a secret as compact JSON,
// {"key":"value",...} in the given order, into one buffer sized beforehand:
// growing a buffer would leave a copy of the secret in the freed one.
// Escapes as the JSON writer does (quote, backslash, control characters).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects {

std::string WriteSensitiveTextObject(std::initializer_list<std::pair<std::string_view, std::string_view>> members);

} // namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects
