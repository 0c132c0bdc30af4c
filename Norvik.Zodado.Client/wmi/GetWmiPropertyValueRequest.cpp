/*
 * Builds the request to read a WMI property. The constructor checks the property itself and leaves
 * class, filter and namespace to the check shared with the class object request, and ToJson writes
 * all four members in a fixed order.
 */
#include "Norvik.Zodado.Client/wmi/GetWmiPropertyValueRequest.h"

#include "Norvik.Zodado.Client/wmi/Constants.h"
#include "Norvik.Zodado.Client/wmi/RequestChecks.h"

#include <nlohmann/json.hpp>

namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects {

namespace {

// Keeps the key in the record with a null value when the text is absent, instead of leaving the
// member out.
nlohmann::ordered_json TextOrNull(const std::optional<std::string>& text)
{
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

} // namespace

GetWmiPropertyValueRequest::GetWmiPropertyValueRequest(std::optional<std::string> inProperty,
                                                       std::optional<std::string> inWmiClass,
                                                       std::optional<std::string> inFilter,
                                                       std::optional<std::string> inWmiNamespace)
{
    constexpr std::string_view recordName = "GetWmiPropertyValueRequest";
    const Utils::UtilHelper helper = Detail::MakeRecordUtilHelper();
    // Checked ahead of the selection, so when both property and class are missing the error names
    // Property.
    if (Detail::IsNullOrEmpty(inProperty)) {
        Detail::ThrowArgumentError(helper, recordName, "Property");
    }
    Property = std::move(inProperty);
    Detail::TakeObjectSelection(helper, recordName, std::move(inWmiClass), std::move(inFilter),
                                std::move(inWmiNamespace), WmiClass, Filter, WmiNamespace);
}

std::string GetWmiPropertyValueRequest::ToJson() const
{
    nlohmann::ordered_json json;
    // Written through TextOrNull like the rest, so a public member that was reset after
    // construction gives null.
    json[Constants::PropertyJsonName] = TextOrNull(Property);
    json[Constants::WmiClassJsonName] = TextOrNull(WmiClass);
    json[Constants::FilterJsonName] = TextOrNull(Filter);
    json[Constants::WmiNamespaceJsonName] = TextOrNull(WmiNamespace);
    // Invalid UTF-8 in any of the texts is replaced with U+FFFD; the default handler would throw
    // instead.
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects
