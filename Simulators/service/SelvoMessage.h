// The analytics client service's ("Selvo") token protocol as the peer reads it:
//   request = application name + request token + payload
//   reply   = application name + reply token (+ payload), or "ErrorCode : <name>"
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Simulators::Service {

inline constexpr std::string_view kSelvoModule = "Selvo";

enum class SelvoRequest { Connect, RegisterDataClass, CollectDataClass, SetConsent, GetConsent, GetPrivacyDocuments };

inline constexpr std::string_view kSelvoAck = "::ACK::";
inline constexpr std::string_view kSelvoSuccess = "::SUCCESS::";
inline constexpr std::string_view kSelvoConsentRecord = "::CONSENT_RECORD::";
inline constexpr std::string_view kSelvoPrivacyDocuments = "::PRIVACY_DOCUMENTS::";
inline constexpr std::string_view kSelvoErrorMarker = "ErrorCode : ";

std::string_view RequestToken(SelvoRequest request);

struct SelvoMessage {
    std::string appName;
    SelvoRequest request = SelvoRequest::Connect;
    std::string payload;
};

// Splits at the earliest request token; none when the text holds no token.
std::optional<SelvoMessage> ParseSelvoMessage(std::string_view text);

// "ErrorCode : <name>", the form the managed client turns into a result code.
std::string SelvoError(std::string_view name);

} // namespace Simulators::Service
