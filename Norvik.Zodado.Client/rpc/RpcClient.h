// The application's one road to Norvik's system service: one shared client per
// endpoint name, a connection opened once and kept, commands with JSON request
// texts to named service modules, client failures as the client's status codes.
//
//   auto client = RpcClient::GetClientForEndpoint(RpcClient::SysInfoEndpoint);
//   client->OpenConnection();           // 0 at once when already open
//   std::optional<std::string> reply;
//   client->ExecuteCommand("WMIService", 16, request, reply);
//
// Every step is logged to the endpoint's trace provider; statuses as signed decimals.
#pragma once

#include "Norvik.Zodado.Client/logging/IZirEventSource.h"
#include "Norvik.Zodado.Client/rpc/RpcClientResult.h"
#include "Norvik.Zodado.Client/rpc/ServerInfo.h"
#include "Platform/async/Task.h"
#include "Platform/rpc/Orvanel.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Norvik::Zodado::Client {

// What the client hands to the native library: it receives UTF-16 texts.
using CommandCallback = Platform::Orvanel::CommandCallback;

class RpcClient : public std::enable_shared_from_this<RpcClient> {
public:
    static constexpr std::string_view SysInfoEndpoint = "NorvikSysInfoRpcEndpoint";
    static constexpr std::string_view AppHelperEndpoint = "NorvikAppHelperRpcEndpoint";
    static constexpr std::string_view NetworkEndpoint = "NorvikNetworkRpcEndpoint";
    static constexpr std::string_view QuillerEndpoint = "NorvikQuillerRpcEndpoint";
    static constexpr std::string_view DiagnosticsEndpoint = "NorvikDiagnosticsRpcEndpoint";
    static constexpr std::string_view AnalyticsEndpoint = "NorvikAnalyticsRpcEndpoint";
    static constexpr std::string_view QuorvexEndpoint = "NorvikQuorvexRpcEndpoint";
    static constexpr std::uint32_t ServerInfoMaxSize = 128;

    // The one client of that exact name (made on first request), or null for an
    // absent or empty name. Throws when the process has no package identity.
    static std::shared_ptr<RpcClient> GetClientForEndpoint(std::optional<std::string_view> rpcEndpoint);

    ~RpcClient();
    RpcClient(const RpcClient&) = delete;
    RpcClient& operator=(const RpcClient&) = delete;

    // 0 at once (nothing logged) when already open. Throws std::bad_alloc when
    // the handle slots cannot be allocated.
    std::int32_t OpenConnection();
    // `serverInfo` receives RpcServerInfo() after the attempt.
    std::int32_t OpenConnection(std::optional<ServerInfo>& serverInfo);
    std::int32_t CloseConnection();

    // Runs one command, blocking. `response` is the reply text on 0 and absent
    // otherwise. An absent or empty module or an absent message is refused; an
    // empty message is sent.
    std::int32_t ExecuteCommand(std::optional<std::string_view> serviceProvider, std::uint32_t command,
                                std::optional<std::string_view> message, const RpcProgressCallback& cb,
                                std::optional<std::string>& response);
    std::int32_t ExecuteCommand(std::optional<std::string_view> serviceProvider, std::uint32_t command,
                                std::optional<std::string_view> message, std::optional<std::string>& response);

    // The same on a worker thread; the caller is never blocked.
    Platform::Task<RpcClientResult> ExecuteCommandAsync(std::optional<std::string> serviceProvider,
                                                        std::uint32_t command, std::optional<std::string> message,
                                                        RpcProgressCallback cb);
    Platform::Task<RpcClientResult> ExecuteCommandAsync(std::optional<std::string> serviceProvider,
                                                        std::uint32_t command, std::optional<std::string> message);

    // Null when the last server information could not be read.
    std::optional<ServerInfo> RpcServerInfo() const;
    Logging::IZirEventSource& Logger() const noexcept { return logger; }
    const std::string& Endpoint() const noexcept { return endpoint; }

private:
    explicit RpcClient(std::string endpointName);
    // Every cached client as a new process finds it: closed, no server
    // information, the client id read again. The clients stay: helpers keep
    // theirs for the process's life.
    static void ResetCachedClients();
    void ResetForNewProcess();

    mutable std::mutex lockObj; // opening, closing and the open check of a command
    std::string endpoint;
    std::string clientId;
    bool clientIdStale = false; // a process reset came: read the identity again at the next open
    Platform::Orvanel::RpcHandle* pBindingHandle = nullptr;
    Platform::Orvanel::RpcHandle* ppContextHandle = nullptr;
    bool connectionOpen = false;
    Logging::IZirEventSource& logger;
    std::optional<ServerInfo> serverInfo = ServerInfo();
};

} // namespace Norvik::Zodado::Client
