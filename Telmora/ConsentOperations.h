// The user's consent and the privacy documents on the session's consent
// route. Without a session the getters return new objects with their defaults
// and the setters false, all without contacting the service.
#pragma once

#include "Telmora/AnalyticsConsentN.h"
#include "Telmora/SessionState.h"

#include <string_view>

namespace Telmora {

// A refused exchange, or a record that is no JSON object, gives the defaults.
ComPtr<IAnalyticsConsentN> GetConsent(SessionState& state);
bool SetConsent(SessionState& state, IProcessingPermissionsN& permissions);
// `answer` must be exactly "Accepted", "Rejected" or "Unknown"; the transfer
// permission gets it only when the current record requires consent for it.
bool SetConsentAll(SessionState& state, std::string_view answer);
ComPtr<IAnalyticsDocumentsN> GetDocumentURLs(SessionState& state);

} // namespace Telmora
