// Sending on the session's two routes.
#pragma once

#include "Telmora/SessionState.h"
#include "Telmora/messages/AnalyticsExchange.h"
#include "Telmora/messages/AnalyticsRoutes.h"
#include "Telmora/messages/ClientRouteMessages.h"

#include <string_view>

namespace Telmora {

// A start that got no system-information client leaves nothing to send on:
// refused like a failed exchange.
inline constexpr std::int32_t NoServiceClient = -1;

// "AnalyticsService" on the system-information client.
ExchangeResult SendToAnalyticsService(SessionState& session, ServiceCommand command, std::string_view message);

// "Selvo" on the analytics client, the reply judged for `operation`. Refused
// with MissingReplyToken, sending nothing, while the analytics connection is
// not open.
ClientReply SendToSelvo(SessionState& session, ClientOperation operation, std::string_view payload = {});

} // namespace Telmora
