/*
 * Writes the text requests of the client route and judges the answers. The token in the request
 * tells the operations apart, since they share one command number. The same operation must then be
 * given to ReadClientReply, which picks the expected reply token by it; nothing is remembered
 * between the two.
 */
#include "Telmora/messages/ClientRouteMessages.h"

#include "Telmora/messages/AnalyticsRoutes.h"
#include "Telmora/messages/TelmoraJson.h"

namespace Telmora {

std::string_view RequestToken(ClientOperation operation)
{
    switch (operation) {
    case ClientOperation::StartAppSession: return ConnectAppToken;
    case ClientOperation::RegisterDataClass: return RegisterDataClassToken;
    case ClientOperation::CollectEvent: return CollectDataClassToken;
    case ClientOperation::SetConsent: return SetConsentToken;
    case ClientOperation::GetConsent: return GetConsentToken;
    case ClientOperation::GetDocumentURLs: return GetPrivacyDocumentsToken;
    }
    return {};
}

std::string ClientMessage(std::string_view appName, ClientOperation operation, std::string_view payload)
{
    std::string message(appName);
    message += RequestToken(operation);
    message += payload;
    return message;
}

std::string DataClassObject(std::string_view name, std::string_view id, std::string_view version,
                            std::string_view fields)
{
    // Name, id and version are escaped here but the fields are not, so a malformed element makes
    // the whole object invalid.
    std::string object = "{\"name\":" + Quoted(name) + ",\"id\":" + Quoted(id) + ",\"version\":" + Quoted(version) +
                         ",\"fields\":[";
    object += fields;
    object += "]}";
    return object;
}

namespace {

// A collect accepts the shorter "::SUCCESS", which is also found inside "::SUCCESS::"; the default
// needs the closing colons too.
std::string_view ReplyToken(ClientOperation operation)
{
    switch (operation) {
    case ClientOperation::CollectEvent: return CollectSuccessToken;
    case ClientOperation::GetConsent: return ConsentRecordToken;
    case ClientOperation::GetDocumentURLs: return PrivacyDocumentsToken;
    default: return SuccessToken;
    }
}

} // namespace

ClientReply ReadClientReply(ClientOperation operation, std::int32_t result, std::string_view reply,
                            std::string_view appName)
{
    if (result != 0)
        return {result, std::nullopt};
    if (operation == ClientOperation::StartAppSession) {
        // For "App" the reply must have 3 + 7 = 10 characters. Testing the size first also keeps
        // the substr offset within the reply.
        const bool exact = reply.size() == appName.size() + AckToken.size() && reply.starts_with(appName) &&
                           reply.substr(appName.size()) == AckToken;
        return {exact ? 0 : MissingReplyToken, std::nullopt};
    }
    const std::string_view token = ReplyToken(operation);
    // The token may stand anywhere, and text before it is ignored.
    const std::size_t at = reply.find(token);
    if (at == std::string_view::npos)
        return {MissingReplyToken, std::nullopt};
    // A reply that ends with its token gives an empty payload, which is not the same as none.
    if (operation == ClientOperation::GetConsent || operation == ClientOperation::GetDocumentURLs)
        return {0, std::string(reply.substr(at + token.size()))};
    return {0, std::nullopt};
}

} // namespace Telmora
