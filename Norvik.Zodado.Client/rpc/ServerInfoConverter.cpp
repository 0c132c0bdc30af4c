/*
 * Turns the service's JSON text into a `ServerInfo`. `Deserialize` parses the text and hands the
 * value to `ReadJson`, which first reduces the object's members to optional texts and then builds
 * the result from the version member alone. Failures are thrown, not returned.
 */
#include "Norvik.Zodado.Client/rpc/ServerInfoConverter.h"

#include "Platform/json/JsonParse.h"
#include "Platform/json/JsonRead.h"

#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace Norvik::Zodado::Client {

namespace {

// A member as the text map reads it: texts as they are, numbers and booleans as their text.
std::optional<std::string> MemberText(const std::string& key, const nlohmann::json& value)
{
    if (auto text = ::Platform::JsonAs<std::string>(value)) {
        return text;
    }
    // Null is kept as an absent text, so a null version can be told from a missing one later.
    if (value.is_null()) {
        return std::nullopt;
    }
    if (const auto flag = ::Platform::JsonAs<bool>(value)) {
        return *flag ? "True" : "False";
    }
    // A number becomes its JSON text: 1.5 is read as "1.5".
    if (value.is_number()) {
        return value.dump();
    }
    throw std::invalid_argument("member '" + key + "' of the server information is not a text");
}

} // namespace

void ServerInfoConverter::WriteJson(nlohmann::json&, const ServerInfo&)
{
    throw std::logic_error("WriteJson not implemented");
}

ServerInfo ServerInfoConverter::ReadJson(const nlohmann::json& token)
{
    if (!token.is_object()) {
        throw std::invalid_argument("ServerInfoConverter can only convert json objects to type ServerInfo");
    }
    std::map<std::string, std::optional<std::string>> values;
    // Every member is converted before the version is looked up, so an array in an unrelated
    // member still fails the whole read.
    for (const auto& [key, value] : token.items()) {
        values[key] = MemberText(key, value);
    }
    const auto version = values.find(std::string(VersionKey));
    // A missing version is accepted and leaves `ServerVersion` empty; a null one is refused below.
    if (version == values.end()) {
        return ServerInfo();
    }
    if (!version->second) {
        throw std::invalid_argument("the server information's version is null");
    }
    return ServerInfo(*version->second);
}

ServerInfo ServerInfoConverter::Deserialize(std::string_view text)
{
    return ReadJson(Platform::ParseJsonOrThrow(text));
}

} // namespace Norvik::Zodado::Client
