#include "Telmora/messages/ServiceRouteMessages.h"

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
    const auto* name = MemberOf(*inner, "app_name", OrderedJson::value_t::string);
    const auto* version = MemberOf(*inner, "app_version", OrderedJson::value_t::string);
    const auto* user = MemberOf(*inner, "user_id", OrderedJson::value_t::string);
    if (!name || !version || !user)
        return std::nullopt;
    return SessionObject{name->get<std::string>(), version->get<std::string>(), user->get<std::string>()};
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
    const auto* result = MemberOf(*parsed, "result", OrderedJson::value_t::object);
    const auto* version = result ? MemberOf(*result, "getVersion", OrderedJson::value_t::string) : nullptr;
    if (!version)
        return std::nullopt;
    return version->get<std::string>();
}

} // namespace Telmora
