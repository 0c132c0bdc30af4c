/*
 * Reads and writes the user's consent, picking the client route or the service route from
 * ConsentRouteOn. Reads build a default object first and fill it from the JSON that comes back, so
 * a refusal still gives the caller an object. Setting one answer for all permissions first reads
 * the current record, then goes through the ordinary setter, which makes it two exchanges.
 */
#include "Telmora/ConsentOperations.h"

#include "Platform/core/Text.h"
#include "Platform/winrt/Json.h"
#include "Telmora/ConsentRecordReader.h"
#include "Telmora/SessionRoutes.h"
#include "Telmora/messages/ServiceRouteMessages.h"

namespace Telmora {

namespace {

using Platform::Utf16ToUtf8;
using Platform::WinRT::JsonObject;
using Platform::WinRT::MakeObject;

std::string RecordText(SessionState& state)
{
    if (state.ConsentRouteOn) {
        // A refusal or an absent payload becomes an empty text, which GetConsent then tries to
        // parse like any other reply.
        auto reply = SendToSelvo(state, ClientOperation::GetConsent);
        return reply.Code == 0 && reply.Payload ? std::move(*reply.Payload) : std::string();
    }
    // Read whatever the result.
    return SendToAnalyticsService(state, ServiceCommand::GetConsent, EmptyServiceMessage()).Reply;
}

PermissionTexts TextsOf(IProcessingPermissionsN& permissions)
{
    return {Utf16ToUtf8(permissions.Marketing()), Utf16ToUtf8(permissions.Support()),
            Utf16ToUtf8(permissions.ProductEnhancement()), Utf16ToUtf8(permissions.TransferOutOfCountry())};
}

bool IsAnswer(std::string_view answer)
{
    return answer == "Accepted" || answer == "Rejected" || answer == "Unknown";
}

} // namespace

ComPtr<IAnalyticsConsentN> GetConsent(SessionState& state)
{
    auto consent = MakeObject<AnalyticsConsentN>();
    if (!state.HasSession())
        return ComPtr<IAnalyticsConsentN>(std::move(consent));
    JsonObject record;
    // Only a text that fails to parse keeps the defaults; once parsed, a record lacking a required
    // member raises out of this function.
    if (JsonObject::TryParse(RecordText(state), record))
        ReadConsentRecord(record, *consent);
    return ComPtr<IAnalyticsConsentN>(std::move(consent));
}

bool SetConsent(SessionState& state, IProcessingPermissionsN& permissions)
{
    if (!state.HasSession())
        return false;
    const auto texts = TextsOf(permissions);
    if (state.ConsentRouteOn)
        return SendToSelvo(state, ClientOperation::SetConsent, PermissionsObject(texts)).Code == 0;
    // The service message is given the app name here; on the client route SendToSelvo adds it
    // itself.
    return SendToAnalyticsService(state, ServiceCommand::SetConsent, SetConsentServiceMessage(texts, state.AppName))
               .Result == 0;
}

bool SetConsentAll(SessionState& state, std::string_view answer)
{
    if (!state.HasSession() || !IsAnswer(answer))
        return false;
    const auto text = Platform::Utf8ToUtf16(answer);
    auto permissions = MakeObject<ProcessingPermissionsN>();
    permissions->Marketing(text);
    permissions->ProductEnhancement(text);
    permissions->Support(text);
    // When transfer consent is not required, the permission stays at the new object's "Unknown"
    // and is handed to SetConsent as that.
    const auto storage = GetConsent(state)->StorageRequirements();
    if (storage && storage->TransferOutConsentRequired())
        permissions->TransferOutOfCountry(text);
    return SetConsent(state, *permissions);
}

ComPtr<IAnalyticsDocumentsN> GetDocumentURLs(SessionState& state)
{
    auto documents = MakeObject<AnalyticsDocumentsN>();
    if (!state.HasSession())
        return ComPtr<IAnalyticsDocumentsN>(std::move(documents));
    JsonObject source;
    bool found = false;
    if (state.ConsentRouteOn) {
        const auto reply = SendToSelvo(state, ClientOperation::GetDocumentURLs);
        found = reply.Code == 0 && reply.Payload && JsonObject::TryParse(*reply.Payload, source);
    } else {
        const auto sent = SendToAnalyticsService(state, ServiceCommand::GetDocumentURLs, EmptyServiceMessage());
        JsonObject reply;
        if (sent.Result == 0 && JsonObject::TryParse(sent.Reply, reply)) {
            // This route wraps the documents in an outer object, while the client route's payload
            // is the documents object itself.
            source = reply.GetNamedObject("processing_documents");
            found = true;
        }
    }
    if (found)
        ReadDocumentURLs(source, *documents);
    return ComPtr<IAnalyticsDocumentsN>(std::move(documents));
}

} // namespace Telmora
