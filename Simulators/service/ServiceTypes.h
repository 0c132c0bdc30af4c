// The records of the simulated system service are the RPC transport's own, so
// every client stand-in (Orvanel, Sorvith) and every adapter sits on the same core.
#pragma once

#include "Platform/rpc/RpcTransport.h"

#include <cstdint>
#include <functional>

namespace Simulators::Service {

using Platform::Rpc::CommandCall;
using Platform::Rpc::CommandReply; // a reply is the JSON envelope {"result": ...}; empty when status is not 0
using Platform::Rpc::OpenReply;
using Platform::Rpc::ProgressSink;

using CommandHandler = std::function<CommandReply(const CommandCall& call, const ProgressSink& progress)>;

// Service-host statuses (as the service client words them).
inline constexpr std::int32_t kServiceHostInvalidModuleName = 0x60000005;
// A module's own code 1: "function is not supported".
inline constexpr std::int32_t kFunctionNotFound = 0x20000001;

} // namespace Simulators::Service
