// The production emitter: every request goes to "Selvo" (command 0) on the
// analytics endpoint through that endpoint's shared RPC client. Requests of all
// emitters on one endpoint run one at a time, so one request's close never
// cuts another's connection.
#pragma once

#include "Norvik.Analytics/Emitters/AbstractDataEmitter.h"
#include "Norvik.Zodado.Client/rpc/RpcClient.h"

#include <memory>
#include <mutex>
#include <string>

namespace Norvik::Analytics {

class RpcDataEmitter final : public AbstractDataEmitter {
public:
    RpcDataEmitter();

    // 0 open, 33 access denied (status 5), 1 otherwise.
    std::int32_t Open() override;
    // 0 closed, 1 otherwise.
    std::int32_t Close() override;
    // The reply (empty when the command failed); `status` by the status rule,
    // 1 when the connection cannot be opened.
    std::string Send(const std::string& message, std::int32_t& status) override;

    const std::string RpcEndpointName;

protected:
    std::unique_lock<std::mutex> LockRequest() override;

private:
    std::shared_ptr<Zodado::Client::RpcClient> client_;
    std::shared_ptr<std::mutex> requestLock_;
};

// Forgets the per-endpoint request locks (emitters alive keep theirs).
void ResetRequestLocksForTest();

} // namespace Norvik::Analytics
