/*
 * Turns sessions, data classes and consents into JSON requests, and reads session and version
 * replies. Writers fill an ordered object and hand it to Dump, so the members appear in the order
 * of the assignments. Readers work inwards, from the parsed text to the inner object to its
 * strings, and stop at the first thing that does not fit.
 */
#include "Telmora/messages/ServiceRouteMessages.h"

#include "Platform/json/JsonRead.h"

#include "Telmora/messages/TelmoraJson.h"

namespace Telmora {

std::string EmptyServiceMessage()
{
    return "{}";
}

std::string SessionObjectMessage(const SessionObject& session)
{
    OrderedJson inner;
    inner["app_name"] = session.AppName;
    inner["app_version"] = session.AppVersion;
    // A message written without a user id cannot be read back by ReadSessionObject, which insists
    // on that member.
    if (!session.UserId.empty())
        inner["user_id"] = session.UserId;
    OrderedJson message;
    message["app_session"] = std::move(inner);
    return Dump(message);
}

std::optional<SessionObject> ReadSessionObject(std::string_view reply)
{
    const auto parsed = ParseObject(reply);
    if (!parsed)
        return std::nullopt;
    const auto* inner = MemberOf(*parsed, "app_session", OrderedJson::value_t::object);
    if (!inner)
        return std::nullopt;
    auto name = Platform::JsonMemberAs<std::string>(*inner, "app_name");
    auto version = Platform::JsonMemberAs<std::string>(*inner, "app_version");
    auto user = Platform::JsonMemberAs<std::string>(*inner, "user_id");
    // Checked together before anything is moved out, so a caller never gets a partly filled
    // session. An empty string still counts as present.
    if (!name || !version || !user)
        return std::nullopt;
    return SessionObject{std::move(*name), std::move(*version), std::move(*user)};
}

std::string RegisterDataClassServiceMessage(std::string_view name, std::string_view id)
{
    OrderedJson inner;
    inner["name"] = std::string(name);
    inner["id"] = std::string(id);
    OrderedJson message;
    message["data_class"] = std::move(inner);
    return Dump(message);
}

namespace {

// Shared by the bare object and the full consent message, so the member names cannot drift apart
// between them.
OrderedJson PermissionsJson(const PermissionTexts& permissions)
{
    OrderedJson object;
    object["marketing"] = permissions.Marketing;
    object["support"] = permissions.Support;
    object["product_enhancement"] = permissions.ProductEnhancement;
    object["transfer_out_of_country"] = permissions.TransferOutOfCountry;
    return object;
}

} // namespace

std::string PermissionsObject(const PermissionTexts& permissions)
{
    return Dump(PermissionsJson(permissions));
}

std::string SetConsentServiceMessage(const PermissionTexts& permissions, std::string_view appName)
{
    OrderedJson message;
    message["processing_permissions"] = PermissionsJson(permissions);
    message["consent_source"] = std::string(appName);
    return Dump(message);
}

std::optional<std::string> ReadServiceVersion(std::string_view reply)
{
    const auto parsed = ParseObject(reply);
    if (!parsed)
        return std::nullopt;
    // {"result":{"getVersion":"1.45"}} gives "1.45"; a "result" that is a string or an array gives
    // none.
    const auto* result = MemberOf(*parsed, "result", OrderedJson::value_t::object);
    if (!result)
        return std::nullopt;
    return Platform::JsonMemberAs<std::string>(*result, "getVersion");
}

} // namespace Telmora
