// Serves a ServiceCore through the RPC transport's server interface; the core
// takes the transport's records as they come.
#pragma once

#include "Platform/rpc/RpcTransport.h"
#include "Simulators/service/ServiceCore.h"

#include <memory>

namespace Simulators::Service {

class ServiceRpcServer final : public Platform::Rpc::RpcServer {
public:
    explicit ServiceRpcServer(std::shared_ptr<ServiceCore> core) : core_(std::move(core)) {}

    Platform::Rpc::OpenReply Open(const std::string& endpoint, const std::string& clientId) override;
    Platform::Rpc::CommandReply Execute(const Platform::Rpc::CommandCall& call,
                                        const Platform::Rpc::ProgressSink& progress) override;
    void Close(const std::string& endpoint, const std::string& clientId) override;

private:
    std::shared_ptr<ServiceCore> core_;
};

// Makes `service` the in-process server of the RPC transport for the whole process:
// every client connection opened afterwards reaches it without a socket.
// Platform::Rpc::InstallInProcessServer(nullptr) undoes it.
class SimulatedService;
void InstallServiceInProcess(const SimulatedService& service);

} // namespace Simulators::Service
