// Data classes and events on the session's event route. Without a session
// each returns false without contacting the service; a refused or failed
// exchange returns false too.
#pragma once

#include "Telmora/AnalyticsDataClassN.h"
#include "Telmora/SessionState.h"

#include <string_view>

namespace Telmora {

bool RegisterDataClass(SessionState& state, IAnalyticsDataClassN& dataClass);
// The client route wraps the event text's "events" in the session's envelope;
// a text that is no JSON object, or has no "events", is taken and not sent.
bool CollectEvent(SessionState& state, std::string_view eventText);
// The client route has sent every event already.
bool SendEvents(SessionState& state);

} // namespace Telmora
