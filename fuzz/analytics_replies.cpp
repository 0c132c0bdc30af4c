// Replies of the analytics client service: the first byte picks the emitter's
// reply status reading, the consent record or the privacy documents; the rest
// is the reply. What reads must write to a text that reads the same.
#include "Norvik.Analytics/Consent/ConsentObject.h"
#include "Norvik.Analytics/Emitters/AnalyticsResult.h"
#include "fuzz/support/FuzzInput.h"

#include <cstdlib>
#include <string>

namespace {

using namespace Norvik::Analytics;
using namespace Norvik::Analytics::Consent;

void DocumentsRoundTrip(const PrivacyDocuments& documents)
{
    const std::string written = documents.ToJson();
    const auto again = PrivacyDocuments::FromJson(written);
    if (!again || again->ToJson() != written)
        std::abort();
}

void PermissionsRoundTrip(const ProcessingPermissions& permissions)
{
    const auto again = ConsentObject::FromJson("{\"processing_permissions\":" + permissions.ToJson() + "}");
    if (!again || !again->ProcessingPermissions || again->ProcessingPermissions->ToJson() != permissions.ToJson())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::FuzzInput input(data, size);
    const std::uint8_t reader = input.Byte();
    const std::string_view reply = input.Rest();
    switch (reader % 3) {
    case 0:
        (void)AnalyticsResultMethods::MessageToStatusCode(reply);
        (void)AnalyticsResultMethods::ParseErrorCode(reply);
        break;
    case 1:
        if (const auto consent = ConsentObject::FromJson(reply)) {
            if (consent->PrivacyDocuments)
                DocumentsRoundTrip(*consent->PrivacyDocuments);
            if (consent->ProcessingPermissions)
                PermissionsRoundTrip(*consent->ProcessingPermissions);
        }
        break;
    default:
        if (const auto documents = PrivacyDocuments::FromJson(reply))
            DocumentsRoundTrip(*documents);
        break;
    }
    return 0;
}
