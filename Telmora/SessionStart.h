// Starting (or starting again) the process's analytics session: the identity
// is stored, both connections are made anew, the service's version chooses
// the routes and the session is announced on them.
#pragma once

#include "Telmora/AnalyticsSessionN.h"
#include "Telmora/SessionState.h"

namespace Telmora {

// A new session object carrying the identity the service confirmed. Raises
// InvalidFieldValues for an empty AppName (nothing changes then), otherwise
// the failing code of the routes; a failed start keeps the state as far as it got.
Platform::WinRT::ComPtr<IAnalyticsSessionN> StartAppSession(SessionState& state, IAnalyticsSessionN& session);

} // namespace Telmora
