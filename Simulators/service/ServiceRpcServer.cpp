#include "Simulators/service/ServiceRpcServer.h"

#include "Platform/core/SecureWipe.h"
#include "Simulators/service/SimulatedService.h"

namespace Simulators::Service {

Platform::Rpc::OpenReply ServiceRpcServer::Open(const std::string& endpoint, const std::string& clientId)
{
    auto reply = core_->Open(endpoint, clientId);
    return {reply.status, std::move(reply.serverInfo)};
}

Platform::Rpc::CommandReply ServiceRpcServer::Execute(const Platform::Rpc::CommandCall& call,
                                                      const Platform::Rpc::ProgressSink& progress)
{
    ServiceProgress forward = progress;
    ServiceCall serviceCall{call.endpoint, call.clientId, call.module, call.command, call.request};
    // The request may carry a setup password: the copy made here is ours to wipe.
    Platform::ScopedSecureWipe wipeRequest(serviceCall.request);
    auto reply = core_->Execute(serviceCall, forward);
    return {reply.status, std::move(reply.reply)};
}

void ServiceRpcServer::Close(const std::string& endpoint, const std::string& clientId)
{
    core_->Close(endpoint, clientId);
}

void InstallServiceInProcess(const SimulatedService& service)
{
    Platform::Rpc::InstallInProcessServer(std::make_shared<ServiceRpcServer>(service.SharedCore()));
}

} // namespace Simulators::Service
