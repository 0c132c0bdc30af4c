/*
 * Builds message texts by plain concatenation in Join: application name, token, then the payload
 * if there is one. Nothing is escaped and no length or further separator is added, so payloads
 * must arrive as finished text and the token alone marks where the name ends. Consent and privacy
 * payloads are made from their objects through ToJson.
 */
#include "Norvik.Analytics/Emitters/MessageFormatHelper.h"

namespace Norvik::Analytics {

namespace {

std::string Join(std::string_view appName, std::string_view token, std::string_view payload = {})
{
    std::string message(appName);
    message += token;
    message += payload;
    return message;
}

} // namespace

std::string MessageFormatHelper::FormatConnectAppMessage(std::string_view appName)
{
    // The name "App" gives "App::CONNECT_APP::".
    return Join(appName, ConnectApp);
}

std::string MessageFormatHelper::FormatRegisterDataclassMessage(std::string_view appName,
                                                                std::string_view declaration)
{
    return Join(appName, RegisterDataclass, declaration);
}

std::string MessageFormatHelper::FormatSendEventsMessage(std::string_view appName, std::string_view events)
{
    return Join(appName, CollectDataclass, events);
}

std::string MessageFormatHelper::FormatGetConsentMessage(std::string_view appName)
{
    return Join(appName, GetConsent);
}

std::string MessageFormatHelper::FormatSetConsentMessage(std::string_view appName,
                                                         const Consent::ProcessingPermissions& permissions)
{
    // The ToJson result lives until the end of this statement, long enough for Join to copy it
    // through its view.
    return Join(appName, SetConsent, permissions.ToJson());
}

std::string MessageFormatHelper::FormatGetPrivacyDocumentsMessage(std::string_view appName)
{
    return Join(appName, GetPrivacyDocuments);
}

std::string MessageFormatHelper::FormatPrivacyDocumentsMessage(std::string_view appName,
                                                               const Consent::PrivacyDocuments& documents)
{
    // Shaped like a reply, not a request: FetchRecord looks for this token and cuts the same name
    // and token off to reach the JSON.
    return Join(appName, PrivacyDocuments, documents.ToJson());
}

} // namespace Norvik::Analytics
