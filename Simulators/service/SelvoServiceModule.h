// The module "Selvo" (client route), command 0: token messages (SelvoMessage.h).
//   app::CONNECT_APP::                    -> app::ACK::
//   app::REGISTER_DATACLASS::{"name","id","version","fields":[...]} -> app::SUCCESS::
//   app::COLLECT_DATACLASS::{"events":[{"appsession":{...},"data":[...]}]} -> app::SUCCESS::
//   app::SET_CONSENT::{permissions}       -> app::SUCCESS:: (the app becomes the consent source)
//   app::GET_CONSENT::                    -> app::CONSENT_RECORD::<record>
//   app::GET_PRIVACY_DOCUMENTS::          -> app::PRIVACY_DOCUMENTS::<documents>
// Refusals answer status 0 with "ErrorCode : <name>": MalformedOrUnknownMessage
// (no token, no application name), MalformedDataclass, MalformedJson,
// UnableToSetConsentForManagedDevice.
#pragma once

#include "Simulators/service/AnalyticsPeer.h"
#include "Simulators/service/ServiceCore.h"

#include <memory>
#include <string>

namespace Simulators::Service {

void AddSelvoServiceModule(ServiceCore& core, const std::string& endpoint, std::shared_ptr<AnalyticsPeer> peer);

} // namespace Simulators::Service
