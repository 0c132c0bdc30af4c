/*
 * Opens one socket listener for each endpoint the core has when Start is called, all sharing one
 * server object over that core. Endpoints added later get no listener until a Stop and a new
 * Start. The listener list doubles as the running flag.
 */
#include "Simulators/service/ServiceDaemon.h"

#include "Simulators/service/ServiceRpcServer.h"

namespace Simulators::Service {

ServiceDaemon::ServiceDaemon(std::shared_ptr<ServiceCore> core) : core_(std::move(core)) {}

ServiceDaemon::~ServiceDaemon()
{
    Stop();
}

bool ServiceDaemon::Start()
{
    if (!listeners_.empty())
        return false;
    auto server = std::make_shared<ServiceRpcServer>(core_);
    for (const auto& endpoint : core_->Endpoints()) {
        auto listener = std::make_unique<Platform::Rpc::RpcSocketServer>(endpoint, server);
        if (!listener->Start()) {
            // The failed listener is not in the list yet, so Stop ends just those started before
            // it.
            Stop();
            return false;
        }
        listeners_.push_back(std::move(listener));
    }
    return true;
}

void ServiceDaemon::Stop()
{
    for (auto& listener : listeners_)
        listener->Stop();
    listeners_.clear();
}

std::vector<std::filesystem::path> ServiceDaemon::SocketPaths() const
{
    std::vector<std::filesystem::path> paths;
    for (const auto& listener : listeners_)
        paths.push_back(listener->SocketPath());
    return paths;
}

} // namespace Simulators::Service
