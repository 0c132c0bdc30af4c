/*
 * Answers the token messages of the analytics client. The handler parses the text, gives the
 * peer's knobs a chance to supply the reply, and otherwise dispatches on the request kind to a
 * function that checks the payload, updates the peer's inbox or consent, and builds the reply.
 * Refusals travel as reply text with status 0, because ServiceCore::Execute clears the text of a
 * reply with any other status.
 */
#include "Simulators/service/SelvoServiceModule.h"

#include "Platform/json/JsonRead.h"

#include "Simulators/service/ReplyEnvelope.h"

namespace Simulators::Service {

namespace {

std::string Dump(const Json& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string Register(AnalyticsPeer& peer, const SelvoMessage& message)
{
    // All checks come before AddDataClass, so a refused declaration leaves nothing in the inbox.
    auto declaration = ParseRequestObject(message.payload);
    if (!declaration)
        return SelvoError("MalformedDataclass");
    auto name = Platform::JsonMemberAs<std::string>(*declaration, "name");
    auto id = Platform::JsonMemberAs<std::string>(*declaration, "id");
    auto version = Platform::JsonMemberAs<std::string>(*declaration, "version");
    const Json* fields = Platform::JsonMember(*declaration, "fields");
    if (!name || !id || !version || !fields || !fields->is_array())
        return SelvoError("MalformedDataclass");
    // The three strings are moved because they are not used again. The fields pointer refers into
    // declaration, which must therefore stay alive up to this call.
    peer.Inbox().AddDataClass({message.appName, std::move(*name), std::move(*id), std::move(*version), *fields});
    return message.appName + std::string(kSelvoSuccess);
}

bool IsEnvelope(const Json& envelope)
{
    auto events = envelope.find("events");
    if (events == envelope.end() || !events->is_array())
        return false;
    // One unfit event refuses the whole envelope, so Collect stores either all of its events or
    // none. An empty events array passes, as there is nothing to refuse.
    for (const auto& event : *events) {
        const Json* session = Platform::JsonMember(event, "appsession");
        const Json* data = Platform::JsonMember(event, "data");
        if (!session || !session->is_object() || !data || !data->is_array())
            return false;
    }
    return true;
}

std::string Collect(AnalyticsPeer& peer, const SelvoMessage& message)
{
    auto envelope = ParseRequestObject(message.payload);
    if (!envelope || !IsEnvelope(*envelope))
        return SelvoError("MalformedJson");
    peer.Inbox().AddCollect(*envelope);
    return message.appName + std::string(kSelvoSuccess);
}

std::string SetConsent(AnalyticsPeer& peer, const SelvoMessage& message)
{
    auto permissions = ParseRequestObject(message.payload);
    if (!permissions)
        return SelvoError("MalformedJson");
    switch (peer.Consent().SetPermissions(*permissions, message.appName)) {
    case ConsentRecord::Write::Stored:
        return message.appName + std::string(kSelvoSuccess);
    case ConsentRecord::Write::Managed:
        return SelvoError("UnableToSetConsentForManagedDevice");
    case ConsentRecord::Write::Malformed:
        // Shares the answer below with the payload that is not a JSON object: the client sees
        // MalformedJson for both.
        break;
    }
    return SelvoError("MalformedJson");
}

std::string Answer(AnalyticsPeer& peer, const SelvoMessage& message)
{
    switch (message.request) {
    case SelvoRequest::Connect:
        peer.Inbox().AddConnect(message.appName);
        return message.appName + std::string(kSelvoAck);
    case SelvoRequest::RegisterDataClass:
        return Register(peer, message);
    case SelvoRequest::CollectDataClass:
        return Collect(peer, message);
    case SelvoRequest::SetConsent:
        return SetConsent(peer, message);
    case SelvoRequest::GetConsent:
        // The consent record goes out as the text the peer holds, while the documents below are
        // JSON and have to be dumped first.
        return message.appName + std::string(kSelvoConsentRecord) + peer.Consent().Text();
    case SelvoRequest::GetPrivacyDocuments:
        return message.appName + std::string(kSelvoPrivacyDocuments) + Dump(peer.Consent().Documents());
    }
    return SelvoError("MalformedOrUnknownMessage");
}

} // namespace

void AddSelvoServiceModule(ServiceCore& core, const std::string& endpoint, std::shared_ptr<AnalyticsPeer> peer)
{
    auto& module = core.AddModule(endpoint, std::string(kSelvoModule));
    // The handler captures the shared pointer by value, which keeps the peer alive for as long as
    // the module holds the command.
    module.SetCommand(0, [peer](const CommandCall& call, const ProgressSink&) {
        auto message = ParseSelvoMessage(call.request);
        // A text that starts with its token, such as "::GET_CONSENT::", does parse but has an
        // empty name, so it needs the second test.
        if (!message || message->appName.empty())
            return CommandReply{0, SelvoError("MalformedOrUnknownMessage")};
        // A reply supplied by the knobs is sent verbatim, without the application name in front.
        // Answer is skipped, so the message reaches neither the inbox nor the consent record.
        if (auto whole = peer->Knobs().TakeSelvoReply(message->request))
            return CommandReply{0, *whole};
        return CommandReply{0, Answer(*peer, *message)};
    });
}

} // namespace Simulators::Service
