// The service's daemon side: one socket listener per endpoint of the core, at
// <StateRoot()>/rpc/<endpoint>. The executable norvik-service-sim runs it.
#pragma once

#include "Platform/rpc/RpcSocketServer.h"
#include "Simulators/service/ServiceCore.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace Simulators::Service {

class ServiceDaemon {
public:
    explicit ServiceDaemon(std::shared_ptr<ServiceCore> core);
    ~ServiceDaemon(); // Stop()

    // Listens on every endpoint; false (and nothing left listening) when one fails.
    bool Start();
    void Stop();
    std::vector<std::filesystem::path> SocketPaths() const;

private:
    std::shared_ptr<ServiceCore> core_;
    std::vector<std::unique_ptr<Platform::Rpc::RpcSocketServer>> listeners_;
};

} // namespace Simulators::Service
