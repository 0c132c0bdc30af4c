// The service's reply envelope: {"result": <payload>}.
#pragma once

#include "Simulators/service/ServiceTypes.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace Simulators::Service {

using Json = nlohmann::ordered_json;

// Status 0 with the payload wrapped in the envelope.
CommandReply ResultReply(const Json& result);
// A failure status and no reply text.
CommandReply StatusReply(std::int32_t status);

// Request reading shared by the modules.
std::optional<Json> ParseRequestObject(const std::string& request);
// An integral JSON number (integer, or a double with no fraction) that fits in
// 32 bits signed; clients that write numbers as doubles are served alike.
std::optional<std::int32_t> IntegralMember(const Json& object, const char* key);
// True when the member is absent or null.
bool IsNullMember(const Json& object, const char* key);

} // namespace Simulators::Service
