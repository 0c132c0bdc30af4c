// Reading the service's consent record into a consent object. Members the
// record lacks leave their defaults; the sub-objects are filled in place. A
// required member that is missing, or a member of another JSON type, raises
// the JSON reader's failure.
#pragma once

#include "Platform/winrt/Json.h"
#include "Telmora/AnalyticsConsentN.h"

namespace Telmora {

void ReadConsentRecord(const Platform::WinRT::JsonObject& record, IAnalyticsConsentN& consent);

// "privacyurl", "warrantyurl", "telemetryurl" required, "storageurl" when present.
void ReadDocumentURLs(const Platform::WinRT::JsonObject& documents, IAnalyticsDocumentsN& target);

} // namespace Telmora
