/*
 * Serializes both SMBIOS request bodies to the compact JSON text that SMBiosHelper sends as the
 * command message. Members keep insertion order: type 1 with index 5 gives {"type":1,"index":5}.
 */
#include "Norvik.Zodado.Client/smbios/ReadTypeRequest.h"
#include "Norvik.Zodado.Client/smbios/ReadTypeRequests.h"

#include "Norvik.Zodado.Client/smbios/Constants.h"

#include <nlohmann/json.hpp>

namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects {

std::string ReadTypeRequest::ToJson() const
{
    nlohmann::ordered_json json;
    json[Constants::TypeJsonName] = Type;
    return json.dump();
}

std::string ReadTypeRequests::ToJson() const
{
    nlohmann::ordered_json json;
    json[Constants::TypeJsonName] = Type;
    json[Constants::IndexJsonName] = Index;
    return json.dump();
}

} // namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects
