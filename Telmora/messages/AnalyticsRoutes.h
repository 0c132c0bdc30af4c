// Names and numbers of Telmora's two routes to the analytics services.
#pragma once

#include <cstdint>
#include <string_view>

namespace Telmora {

inline constexpr std::string_view SysInfoEndpoint = "NorvikSysInfoRpcEndpoint";
inline constexpr std::string_view AnalyticsEndpoint = "NorvikAnalyticsRpcEndpoint";

inline constexpr std::string_view SystemPropertiesProvider = "SystemPropertiesService";
inline constexpr std::uint32_t VersionProbeCommand = 22;

// Service route: "AnalyticsService" on the system-information endpoint.
inline constexpr std::string_view AnalyticsServiceProvider = "AnalyticsService";
enum class ServiceCommand : std::uint32_t {
    StartAppSession = 0,
    RegisterDataClass = 2,
    CollectEvent = 4,
    SendEvents = 8,
    GetConsent = 16,
    SetConsent = 32,
    GetDocumentURLs = 64,
};

// Client route: "Selvo" on the analytics endpoint, command 0 for everything.
inline constexpr std::string_view SelvoProvider = "Selvo";
inline constexpr std::uint32_t SelvoCommand = 0;

inline constexpr std::string_view ConnectAppToken = "::CONNECT_APP::";
inline constexpr std::string_view RegisterDataClassToken = "::REGISTER_DATACLASS::";
inline constexpr std::string_view CollectDataClassToken = "::COLLECT_DATACLASS::";
inline constexpr std::string_view SetConsentToken = "::SET_CONSENT::";
inline constexpr std::string_view GetConsentToken = "::GET_CONSENT::";
inline constexpr std::string_view GetPrivacyDocumentsToken = "::GET_PRIVACY_DOCUMENTS::";

inline constexpr std::string_view AckToken = "::ACK::";
inline constexpr std::string_view SuccessToken = "::SUCCESS::";
inline constexpr std::string_view CollectSuccessToken = "::SUCCESS";
inline constexpr std::string_view ConsentRecordToken = "::CONSENT_RECORD::";
inline constexpr std::string_view PrivacyDocumentsToken = "::PRIVACY_DOCUMENTS::";

// A client-route reply that lacks its token, or a connect reply that is not the
// exact acknowledgement.
inline constexpr std::int32_t MissingReplyToken = -1;

} // namespace Telmora
