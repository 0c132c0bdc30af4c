/*
 * Sends on either route and turns a missing connection into an ordinary refused result, so callers
 * test one code instead of catching an error.
 */
#include "Telmora/SessionRoutes.h"

namespace Telmora {

ExchangeResult SendToAnalyticsService(SessionState& session, ServiceCommand command, std::string_view message)
{
    if (!session.SysInfoClient)
        return {NoServiceClient, {}};
    return Exchange(*session.SysInfoClient, AnalyticsServiceProvider, static_cast<std::uint32_t>(command), message);
}

ClientReply SendToSelvo(SessionState& session, ClientOperation operation, std::string_view payload)
{
    // Both are tested because a client whose opening failed stays in the session with
    // AnalyticsOpen false.
    if (!session.AnalyticsOpen || !session.AnalyticsClient)
        return {MissingReplyToken, std::nullopt};
    const auto sent = Exchange(*session.AnalyticsClient, SelvoProvider, SelvoCommand,
                               ClientMessage(session.AppName, operation, payload));
    return ReadClientReply(operation, sent.Result, sent.Reply, session.AppName);
}

} // namespace Telmora
