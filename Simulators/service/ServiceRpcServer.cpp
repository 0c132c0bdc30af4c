/*
 * Passes the transport's opens, commands and closes straight to the shared core, adding no checks
 * or state of its own. The same adapter serves the socket listeners and the in-process route.
 */
#include "Simulators/service/ServiceRpcServer.h"

#include "Simulators/service/SimulatedService.h"

namespace Simulators::Service {

Platform::Rpc::OpenReply ServiceRpcServer::Open(const std::string& endpoint, const std::string& clientId)
{
    return core_->Open(endpoint, clientId);
}

Platform::Rpc::CommandReply ServiceRpcServer::Execute(const Platform::Rpc::CommandCall& call,
                                                      const Platform::Rpc::ProgressSink& progress)
{
    return core_->Execute(call, progress);
}

void ServiceRpcServer::Close(const std::string& endpoint, const std::string& clientId)
{
    core_->Close(endpoint, clientId);
}

void InstallServiceInProcess(const SimulatedService& service)
{
    // The new server holds its own shared pointer to the core, so the core lives at least as long
    // as the installed server does.
    Platform::Rpc::InstallInProcessServer(std::make_shared<ServiceRpcServer>(service.SharedCore()));
}

} // namespace Simulators::Service
