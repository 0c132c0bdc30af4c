// The module "SystemPropertiesService": the service's version.
//   22 -> {"result":{"getVersion":"<version>"}} (AnalyticsKnobs::SetServiceVersion),
//         or the whole text of AnalyticsKnobs::SetProbeReply
#pragma once

#include "Simulators/service/AnalyticsPeer.h"
#include "Simulators/service/ServiceCore.h"
#include "Simulators/service/ServiceEndpoints.h"

#include <memory>
#include <string>
#include <string_view>

namespace Simulators::Service {

inline constexpr std::string_view kSystemPropertiesServiceModule = "SystemPropertiesService";
inline constexpr std::uint32_t kGetVersionCommand = 22;

void AddSystemPropertiesServiceModule(ServiceCore& core, const std::string& endpoint,
                                      std::shared_ptr<AnalyticsPeer> peer);

// A failed probe is the probe command answering `status`.
inline void FailVersionProbe(ServiceKnobs& knobs, std::int32_t status)
{
    knobs.SetCommandStatus(std::string(kSysInfoEndpoint), std::string(kSystemPropertiesServiceModule),
                           kGetVersionCommand, status);
}

} // namespace Simulators::Service
