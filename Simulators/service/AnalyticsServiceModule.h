// The module "AnalyticsService" (service route): JSON requests, JSON replies
// without the {"result"} envelope.
//   0  {"app_session":{"app_name","app_version"[,"user_id"]}} -> the same with all three ("user_id" "" when absent)
//   2  {"data_class":{"name","id"}}          -> "{}"
//   4  {"events":[...]}                      -> "{}"
//   8  "{}" (send what was collected)        -> "{}"
//   16 "{}"                                  -> the consent record
//   32 {"processing_permissions":{...},"consent_source"} -> "{}"
//   64 "{}"                                  -> {"processing_documents":{...}}
// Statuses: kAnalyticsMalformedRequest for a request of another shape,
// kAnalyticsConsentManaged for a consent write to a managed record.
#pragma once

#include "Simulators/service/AnalyticsPeer.h"
#include "Simulators/service/ServiceCore.h"

#include <memory>
#include <string>
#include <string_view>

namespace Simulators::Service {

inline constexpr std::string_view kAnalyticsServiceModule = "AnalyticsService";
inline constexpr std::int32_t kAnalyticsMalformedRequest = 0x20000003;
inline constexpr std::int32_t kAnalyticsConsentManaged = 0x20000013;

void AddAnalyticsServiceModule(ServiceCore& core, const std::string& endpoint, std::shared_ptr<AnalyticsPeer> peer);

} // namespace Simulators::Service
