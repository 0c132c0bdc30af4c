// Tokens of the analytics client service and the request texts built from them:
// application name + request token + payload.
#pragma once

#include "Norvik.Analytics/Consent/PrivacyDocuments.h"
#include "Norvik.Analytics/Consent/ProcessingPermissions.h"

#include <string>
#include <string_view>

namespace Norvik::Analytics {

// Keeps the tokens of both directions in one place: the Format methods write the request tokens,
// while the emitters and AnalyticsResultMethods search replies for the reply tokens and the error
// marker. Matching is by exact substring, so case, colons and underscores all count.
class MessageFormatHelper {
public:
    static constexpr std::string_view ConnectApp = "::CONNECT_APP::";
    static constexpr std::string_view RegisterDataclass = "::REGISTER_DATACLASS::";
    static constexpr std::string_view CollectDataclass = "::COLLECT_DATACLASS::";
    static constexpr std::string_view GetConsent = "::GET_CONSENT::";
    static constexpr std::string_view SetConsent = "::SET_CONSENT::";
    // Does not contain the reply token "::PRIVACY_DOCUMENTS::", because "GET_" stands between the
    // colons and the word; a reply that merely echoed this request would not pass for a good one.
    static constexpr std::string_view GetPrivacyDocuments = "::GET_PRIVACY_DOCUMENTS::";
    // Enough for the connect step when its status is 1, but not for events or setting consent,
    // which need Success.
    static constexpr std::string_view Ack = "::ACK::";
    static constexpr std::string_view Success = "::SUCCESS::";
    static constexpr std::string_view ConsentRecord = "::CONSENT_RECORD::";
    static constexpr std::string_view PrivacyDocuments = "::PRIVACY_DOCUMENTS::";
    // The blank before the colon is part of the match: "ErrorCode: 17" is not found.
    static constexpr std::string_view ErrorCode = "ErrorCode :";

    static std::string FormatConnectAppMessage(std::string_view appName);
    static std::string FormatRegisterDataclassMessage(std::string_view appName, std::string_view declaration);
    static std::string FormatSendEventsMessage(std::string_view appName, std::string_view events);
    static std::string FormatGetConsentMessage(std::string_view appName);
    static std::string FormatSetConsentMessage(std::string_view appName,
                                               const Consent::ProcessingPermissions& permissions);
    static std::string FormatGetPrivacyDocumentsMessage(std::string_view appName);
    // Unlike the other Format methods, this one writes a reply token.
    static std::string FormatPrivacyDocumentsMessage(std::string_view appName,
                                                     const Consent::PrivacyDocuments& documents);
};

} // namespace Norvik::Analytics
