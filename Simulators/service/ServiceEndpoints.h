// The endpoints the service listens on and the module names it hosts.
#pragma once

#include <array>
#include <string_view>

namespace Simulators::Service {

inline constexpr std::string_view kSysInfoEndpoint = "NorvikSysInfoRpcEndpoint";
inline constexpr std::string_view kAppHelperEndpoint = "NorvikAppHelperRpcEndpoint";
inline constexpr std::string_view kNetworkEndpoint = "NorvikNetworkRpcEndpoint";
inline constexpr std::string_view kQuillerEndpoint = "NorvikQuillerRpcEndpoint";
inline constexpr std::string_view kDiagnosticsEndpoint = "NorvikDiagnosticsRpcEndpoint";
inline constexpr std::string_view kAnalyticsEndpoint = "NorvikAnalyticsRpcEndpoint";
inline constexpr std::string_view kQuorvexEndpoint = "NorvikQuorvexRpcEndpoint";

inline constexpr std::array<std::string_view, 7> kAllEndpoints = {
    kSysInfoEndpoint,     kAppHelperEndpoint, kNetworkEndpoint, kQuillerEndpoint,
    kDiagnosticsEndpoint, kAnalyticsEndpoint, kQuorvexEndpoint,
};

inline constexpr std::string_view kWmiServiceModule = "WMIService";
inline constexpr std::string_view kSmbiosServiceModule = "SMBiosService";

// What the service reports at open unless a knob says otherwise.
inline constexpr std::string_view kDefaultServerInfo = R"({"Version":"2.1.0.5"})";

} // namespace Simulators::Service
