// The result of one settings request: the response text (the setting's value
// after the request, or an error text), whether the reply marked the platform
// administrator-managed, and whether the in-process road found no capability.
#pragma once

#include <string>

namespace Norvik::AmporaClient::KRELAccess {

struct RequestReply {
    std::string Response;
    bool IsZuz = false;
    bool IsCapabilityMissing = false;
};

} // namespace Norvik::AmporaClient::KRELAccess
