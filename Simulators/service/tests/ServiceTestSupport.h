// Calls into the simulated service for tests.
#pragma once

#include "Simulators/service/ServiceEndpoints.h"
#include "Simulators/service/SimulatedService.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Simulators::Service::Testing {

// Runs one command straight through the service core and returns its reply. The caller family is
// fixed to "Family_test", and the endpoint is the system information one unless a test names
// another.
inline CommandReply Call(SimulatedService& service, std::string_view module, std::uint32_t command,
                         const std::string& request, std::string_view endpoint = kSysInfoEndpoint)
{
    return service.Core().Execute(
        CommandCall{std::string(endpoint), "Family_test", std::string(module), command, request}, {});
}

// The "result" member of a successful reply.
inline nlohmann::json Result(const CommandReply& reply)
{
    // Parsing without exceptions turns bad text into a discarded value, so the marker string below
    // shows up in the failed comparison instead of a throw ending the test.
    auto parsed = nlohmann::json::parse(reply.reply, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("result"))
        return nlohmann::json("<no result>");
    return parsed["result"];
}

} // namespace Simulators::Service::Testing
