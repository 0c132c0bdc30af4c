/*
 * Answers the analytics service route by turning JSON requests into calls on one shared
 * AnalyticsPeer. Command wraps each answer function: a reply planted in the knobs comes first,
 * then the request is parsed, and only a parsed request reaches the answer. The answers check the
 * members they need before they touch the inbox or the consent record, so a refused request
 * changes neither. The registered handlers share ownership of the peer.
 */
#include "Simulators/service/AnalyticsServiceModule.h"

#include "Platform/json/JsonRead.h"

#include "Simulators/service/ReplyEnvelope.h"

namespace Simulators::Service {

namespace {

constexpr const char* kNoReply = "{}";

bool IsStringMember(const Json& object, const char* key)
{
    auto it = object.find(key);
    return it != object.end() && it->is_string();
}

CommandReply Malformed()
{
    return StatusReply(kAnalyticsMalformedRequest);
}

CommandReply Done()
{
    return {0, kNoReply};
}

// The replace handler turns invalid UTF-8 into U+FFFD, where the default strict handler of dump
// would throw.
CommandReply JsonReply(const Json& reply)
{
    return {0, reply.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

// user_id may be absent, and the answer then carries ""; present with another type, null included,
// it refuses the session. The checks come before AddSession, and the dereferences further down
// rely on them.
CommandReply StartAppSession(AnalyticsPeer& peer, const Json& request)
{
    auto session = request.find("app_session");
    if (session == request.end() || !session->is_object() || !IsStringMember(*session, "app_name") ||
        !IsStringMember(*session, "app_version") ||
        (session->contains("user_id") && !IsStringMember(*session, "user_id")))
        return Malformed();
    peer.Inbox().AddSession(*session);
    Json answer = Json::object();
    answer["app_name"] = *Platform::JsonMember(*session, "app_name");
    answer["app_version"] = *Platform::JsonMember(*session, "app_version");
    answer["user_id"] = Platform::JsonMemberAs<std::string>(*session, "user_id").value_or(std::string());
    Json reply = Json::object();
    reply["app_session"] = std::move(answer);
    return JsonReply(reply);
}

CommandReply RegisterDataClass(AnalyticsPeer& peer, const Json& request)
{
    auto dataClass = request.find("data_class");
    if (dataClass == request.end() || !dataClass->is_object() || !IsStringMember(*dataClass, "name") ||
        !IsStringMember(*dataClass, "id"))
        return Malformed();
    ReceivedDataClass received;
    received.name = Platform::JsonMemberAs<std::string>(*dataClass, "name").value_or(std::string());
    received.id = Platform::JsonMemberAs<std::string>(*dataClass, "id").value_or(std::string());
    peer.Inbox().AddDataClass(std::move(received));
    return Done();
}

CommandReply CollectEvent(AnalyticsPeer& peer, const Json& request)
{
    auto events = request.find("events");
    if (events == request.end() || !events->is_array())
        return Malformed();
    // The whole request is handed over, not just its events array.
    peer.Inbox().AddCollect(request);
    return Done();
}

CommandReply SetConsent(AnalyticsPeer& peer, const Json& request)
{
    auto permissions = request.find("processing_permissions");
    // Only the presence of processing_permissions is checked here; SetPermissions judges its
    // shape. A missing consent_source is passed on as "", which leaves the stored source as it
    // was.
    if (permissions == request.end() || (request.contains("consent_source") && !IsStringMember(request, "consent_source")))
        return Malformed();
    switch (peer.Consent().SetPermissions(*permissions, Platform::JsonMemberAs<std::string>(request, "consent_source").value_or(std::string()))) {
    case ConsentRecord::Write::Stored:
        return Done();
    case ConsentRecord::Write::Managed:
        return StatusReply(kAnalyticsConsentManaged);
    case ConsentRecord::Write::Malformed:
        break;
    }
    return Malformed();
}

template <class Answer>
void Command(ServiceModule& module, std::shared_ptr<AnalyticsPeer> peer, std::uint32_t command, Answer answer)
{
    module.SetCommand(command, [peer, command, answer](const CommandCall& call, const ProgressSink&) {
        // Looked up before parsing, so a planted reply also answers a request that would be
        // malformed, and that request counts towards onlyNth.
        if (auto whole = peer->Knobs().TakeServiceReply(command))
            return CommandReply{0, *whole};
        auto request = ParseRequestObject(call.request);
        if (!request)
            return Malformed();
        return answer(*peer, *request);
    });
}

} // namespace

void AddAnalyticsServiceModule(ServiceCore& core, const std::string& endpoint, std::shared_ptr<AnalyticsPeer> peer)
{
    auto& module = core.AddModule(endpoint, std::string(kAnalyticsServiceModule));
    Command(module, peer, 0, StartAppSession);
    Command(module, peer, 2, RegisterDataClass);
    Command(module, peer, 4, CollectEvent);
    // The request's content is ignored, but it must still parse, because Command checks that
    // first.
    Command(module, peer, 8, [](AnalyticsPeer& p, const Json&) {
        p.Inbox().AddSend();
        return Done();
    });
    Command(module, peer, 16, [](AnalyticsPeer& p, const Json&) { return CommandReply{0, p.Consent().Text()}; });
    Command(module, peer, 32, SetConsent);
    Command(module, peer, 64, [](AnalyticsPeer& p, const Json&) {
        Json reply = Json::object();
        reply["processing_documents"] = p.Consent().Documents();
        return JsonReply(reply);
    });
}

} // namespace Simulators::Service
