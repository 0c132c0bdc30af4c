/*
 * Sends analytics messages over a shared RPC client and turns the outcome into a status code. The
 * constructor takes the client and the mutex for its endpoint; emitters on one endpoint share that
 * mutex through a process-wide table of weak references. LockRequest hands the held lock to its
 * caller; Open, Send and Close do not take it themselves.
 */
#include "Norvik.Analytics/Emitters/RpcDataEmitter.h"
#include "Platform/core/ProcessReset.h"

#include "Norvik.Analytics/Emitters/AnalyticsResult.h"

#include <map>
#include <stdexcept>

namespace Norvik::Analytics {

namespace {

constexpr std::int32_t kAccessDenied = 5;

struct RequestLocks {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<std::mutex>> byEndpoint;
};

RequestLocks& Locks()
{
    static RequestLocks locks;
    // A static, so the reset callback is registered once, on first use of the table.
    static const bool registered = (Platform::RegisterProcessReset([] { ResetRequestLocksForTest(); }), true);
    (void)registered;
    return locks;
}

std::shared_ptr<std::mutex> RequestLockOf(const std::string& endpoint)
{
    auto& locks = Locks();
    std::lock_guard guard(locks.mutex);
    // Weak entries let a mutex die with its last emitter; a new or expired slot gets a fresh one
    // below.
    auto& slot = locks.byEndpoint[endpoint];
    auto lock = slot.lock();
    if (!lock) {
        lock = std::make_shared<std::mutex>();
        slot = lock;
    }
    return lock;
}

} // namespace

// RpcEndpointName is declared first in the class, so it is set before the two members initialized
// from it.
RpcDataEmitter::RpcDataEmitter()
    : RpcEndpointName(Zodado::Client::RpcClient::AnalyticsEndpoint),
      client_(Zodado::Client::RpcClient::GetClientForEndpoint(RpcEndpointName)),
      requestLock_(RequestLockOf(RpcEndpointName))
{
    if (!client_)
        throw std::runtime_error("No RPC client for " + RpcEndpointName);
}

std::unique_lock<std::mutex> RpcDataEmitter::LockRequest()
{
    return std::unique_lock(*requestLock_);
}

std::int32_t RpcDataEmitter::Open()
{
    const std::int32_t status = client_->OpenConnection();
    if (status == 0)
        return 0;
    return static_cast<std::int32_t>(status == kAccessDenied ? AnalyticsResult::RPCAccessDenied
                                                             : AnalyticsResult::GenericError);
}

std::int32_t RpcDataEmitter::Close()
{
    return client_->CloseConnection() == 0 ? 0 : static_cast<std::int32_t>(AnalyticsResult::GenericError);
}

std::string RpcDataEmitter::Send(const std::string& message, std::int32_t& status)
{
    status = 0;
    if (Open() != 0) {
        status = static_cast<std::int32_t>(AnalyticsResult::GenericError);
        return {};
    }
    std::optional<std::string> response;
    const std::int32_t result = client_->ExecuteCommand("Selvo", 0, message, response);
    std::string reply = result == 0 ? response.value_or("") : std::string();
    // After a failed command the reply is empty, so the status comes from how MessageToStatusCode
    // rates an empty text, not from `result`.
    status = AnalyticsResultMethods::MessageToStatusCode(reply);
    return reply;
}

void ResetRequestLocksForTest()
{
    auto& locks = Locks();
    std::lock_guard guard(locks.mutex);
    locks.byEndpoint.clear();
}

} // namespace Norvik::Analytics
