#include "Platform/rpc/InProcessRpcChannel.h"

#include "Platform/core/FailureText.h"
#include "Platform/core/SecureWipe.h"

namespace Platform::Rpc {

InProcessRpcChannel::InProcessRpcChannel(std::shared_ptr<RpcServer> server, std::string endpoint,
                                         std::string clientId)
    : server_(std::move(server)), endpoint_(std::move(endpoint)), clientId_(std::move(clientId))
{
}

InProcessRpcChannel::~InProcessRpcChannel()
{
    Close();
}

CommandReply InProcessRpcChannel::Execute(const std::string& module, std::uint32_t command,
                                          const std::string& request, const ProgressSink& progress)
{
    if (closed_.load())
        return {kStatusInvalidHandle, {}};
    try {
        CommandCall call{endpoint_, clientId_, module, command, request};
        // The request may carry a setup password: the copy made here is ours to wipe.
        ScopedSecureWipe wipeRequest(call.request);
        return server_->Execute(call, progress);
    } catch (...) {
        // A failing server is a failed call, never the caller's crash.
        LogCaughtExceptionWithoutMessage("RPC: the in-process server running ", module, " command ", command);
        return {kStatusCallFailed, {}};
    }
}

void InProcessRpcChannel::Close()
{
    if (closed_.exchange(true))
        return;
    try {
        server_->Close(endpoint_, clientId_);
    } catch (...) {
        LogCaughtException("RPC: the in-process server closing ", endpoint_);
    }

}

} // namespace Platform::Rpc
