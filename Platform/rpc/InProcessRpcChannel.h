// The in-process form of the transport: calls go straight to an installed RpcServer.
#pragma once

#include "Platform/rpc/RpcTransport.h"

#include <atomic>

namespace Platform::Rpc {

class InProcessRpcChannel final : public RpcChannel {
public:
    InProcessRpcChannel(std::shared_ptr<RpcServer> server, std::string endpoint, std::string clientId);
    ~InProcessRpcChannel() override;

    CommandReply Execute(const std::string& module, std::uint32_t command, const std::string& request,
                         const ProgressSink& progress) override;
    void Close() override;

private:
    std::shared_ptr<RpcServer> server_;
    std::string endpoint_;
    std::string clientId_;
    std::atomic<bool> closed_{false};
};

} // namespace Platform::Rpc
