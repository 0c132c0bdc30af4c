/*
 * Builds the request for a WMI class object's text: the constructor lets the shared selection
 * check fill the members or throw, and ToJson relies on what that check guarantees.
 */
#include "Norvik.Zodado.Client/wmi/GetWmiClassObjectTextRequest.h"

#include "Norvik.Zodado.Client/wmi/Constants.h"
#include "Norvik.Zodado.Client/wmi/RequestChecks.h"

#include <nlohmann/json.hpp>

namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects {

GetWmiClassObjectTextRequest::GetWmiClassObjectTextRequest(std::optional<std::string> inWmiClass,
                                                           std::optional<std::string> inFilter,
                                                           std::optional<std::string> inWmiNamespace)
{
    constexpr std::string_view recordName = "GetWmiClassObjectTextRequest";
    const Utils::UtilHelper helper = Detail::MakeRecordUtilHelper();
    Detail::TakeObjectSelection(helper, recordName, std::move(inWmiClass), std::move(inFilter),
                                std::move(inWmiNamespace), WmiClass, Filter, WmiNamespace);
}

std::string GetWmiClassObjectTextRequest::ToJson() const
{
    nlohmann::ordered_json json;
    // Dereferenced without a test because construction leaves class and namespace set. Code that
    // resets these public members must not call ToJson afterwards; Filter alone may be absent and
    // becomes null.
    json[Constants::WmiClassJsonName] = *WmiClass;
    json[Constants::FilterJsonName] = Filter ? nlohmann::ordered_json(*Filter) : nlohmann::ordered_json(nullptr);
    json[Constants::WmiNamespaceJsonName] = *WmiNamespace;
    // With the replace handler, invalid UTF-8 becomes U+FFFD, where the default handler would
    // throw. The -1 keeps the output on one line.
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects
