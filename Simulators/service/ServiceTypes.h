// The plain types of the simulated system service, free of any RPC client's API,
// so that every client stand-in (Orvanel, Sorvith) sits on the same core.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Simulators::Service {

struct ServiceCall {
    std::string endpoint;
    std::string clientId;
    std::string module;
    std::uint32_t command = 0;
    std::string request;
};

struct ServiceReply {
    std::int32_t status = 0;
    std::string reply; // the JSON envelope {"result": ...}; empty when status is not 0
};

struct ServiceOpenReply {
    std::int32_t status = 0;
    std::string serverInfo;
};

// Sends one progress text to the caller while a command runs.
using ServiceProgress = std::function<void(const std::string& text)>;

using CommandHandler = std::function<ServiceReply(const ServiceCall& call, const ServiceProgress& progress)>;

// Service-host statuses (as the service client words them).
inline constexpr std::int32_t kServiceHostInvalidModuleName = 0x60000005;
// A module's own code 1: "function is not supported".
inline constexpr std::int32_t kFunctionNotFound = 0x20000001;
// No endpoint of that name: what a client sees when nobody listens.
inline constexpr std::int32_t kEndpointUnavailable = 1722;

} // namespace Simulators::Service
