/*
 * Picks the transport when a channel opens: the server installed for the process if there is one,
 * otherwise a socket. That server is one shared pointer behind a mutex, locked just long enough to
 * copy or replace it. Opening works on its own copy, so an install on another thread cannot take
 * the server away halfway.
 */
#include "Platform/rpc/RpcTransport.h"

#include "Platform/core/FailureText.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/rpc/InProcessRpcChannel.h"
#include "Platform/rpc/SocketRpcChannel.h"
#include "Platform/winrt/CustomCapability.h"

#include <mutex>

namespace Platform::Rpc {

namespace {

std::mutex& ServerMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<RpcServer>& InstalledServer()
{
    static std::shared_ptr<RpcServer> server;
    // Runs once, on first access. The registered reset installs null, which takes the process back
    // to the socket transport.
    static const bool registered = (RegisterProcessReset([] { InstallInProcessServer(nullptr); }), true);
    (void)registered;
    return server;
}

} // namespace

void InstallInProcessServer(std::shared_ptr<RpcServer> server)
{
    std::lock_guard lock(ServerMutex());
    InstalledServer() = std::move(server);
}

// The current server is saved before the body replaces it, so nested scopes unwind in order: with
// A outside B, leaving B puts A back.
ScopedInProcessServer::ScopedInProcessServer(std::shared_ptr<RpcServer> server) : previous_(InProcessServer())
{
    InstallInProcessServer(std::move(server));
}

ScopedInProcessServer::~ScopedInProcessServer() { InstallInProcessServer(std::move(previous_)); }

std::shared_ptr<RpcServer> InProcessServer()
{
    std::lock_guard lock(ServerMutex());
    return InstalledServer();
}

ChannelOpenResult OpenChannel(const std::string& endpoint, const std::string& clientId)
{
    // The service checks the caller's capability before anything else.
    if (!HasCustomCapability()) {
        ChannelOpenResult refused;
        refused.status = kStatusAccessDenied;
        return refused;
    }
    auto server = InProcessServer();
    if (!server)
        return SocketRpcChannel::Open(endpoint, clientId);

    ChannelOpenResult result;
    // A throwing server counts as a failed call: status 1726 and a null channel.
    try {
        auto reply = server->Open(endpoint, clientId);
        result.status = reply.status;
        result.serverInfo = std::move(reply.serverInfo);
    } catch (...) {
        LogCaughtException("RPC: the in-process server opening ", endpoint);
        result.status = kStatusCallFailed;
    }

    if (result.status == 0)
        result.channel = std::make_shared<InProcessRpcChannel>(server, endpoint, clientId);
    return result;
}

} // namespace Platform::Rpc
