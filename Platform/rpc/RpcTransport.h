// The transport under Norvik's RPC client libraries (Orvanel and Sorvith):
// one client-side channel interface with two forms, chosen when a channel opens:
//   - in process: when a server is installed with InstallInProcessServer(), every
//     open and command goes straight to it (unit tests, the simulator in process);
//   - socket: otherwise, a Unix-domain socket at <StateRoot()>/rpc/<endpoint>,
//     frames of a 4-byte little-endian length and UTF-8 JSON (RpcFrames.h).
// Texts are UTF-8 here; the client libraries convert at their own boundary.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Platform::Rpc {

// Statuses the transport itself produces (Win32/RPC numbering).
inline constexpr std::int32_t kStatusAccessDenied = 5;        // server not trusted
inline constexpr std::int32_t kStatusInvalidHandle = 6;       // closed or unknown connection
inline constexpr std::int32_t kStatusOutOfMemory = 14;
inline constexpr std::int32_t kStatusInvalidParameter = 87;
inline constexpr std::int32_t kStatusServerUnavailable = 1722; // no such endpoint / nobody listening
inline constexpr std::int32_t kStatusCallFailed = 1726;       // connection lost or bad frame mid-call

struct OpenReply {
    std::int32_t status = 0;
    std::string serverInfo; // JSON text from the server, may be empty
};

struct CommandCall {
    std::string endpoint;
    std::string clientId;
    std::string module;
    std::uint32_t command = 0;
    std::string request;
};

struct CommandReply {
    std::int32_t status = 0;
    std::string reply; // meaningful only when status is 0
};

// Receives progress texts while a command runs. Valid only during the Execute
// call it was passed to; it may be called from any thread.
using ProgressSink = std::function<void(const std::string& text)>;

// The answering side: the scripted test table, the service simulator's adapter,
// and what the socket listener dispatches to. Must be safe for concurrent calls.
class RpcServer {
public:
    virtual ~RpcServer() = default;
    virtual OpenReply Open(const std::string& endpoint, const std::string& clientId) = 0;
    virtual CommandReply Execute(const CommandCall& call, const ProgressSink& progress) = 0;
    virtual void Close(const std::string& endpoint, const std::string& clientId) = 0;
};

// Installs the in-process server for the whole process; nullptr returns to the socket transport.
// Channels already open keep the server they opened with.
void InstallInProcessServer(std::shared_ptr<RpcServer> server);
std::shared_ptr<RpcServer> InProcessServer();

// Installs `server` while alive, then puts back the one installed before.
class ScopedInProcessServer {
public:
    explicit ScopedInProcessServer(std::shared_ptr<RpcServer> server);
    ~ScopedInProcessServer();
    ScopedInProcessServer(const ScopedInProcessServer&) = delete;
    ScopedInProcessServer& operator=(const ScopedInProcessServer&) = delete;

private:
    std::shared_ptr<RpcServer> previous_;
};

// One open connection to an endpoint. Execute may run on several threads at once.
// After Close, Execute returns kStatusInvalidHandle; a command in flight on the
// socket form ends with kStatusCallFailed.
class RpcChannel {
public:
    virtual ~RpcChannel() = default;
    virtual CommandReply Execute(const std::string& module, std::uint32_t command, const std::string& request,
                                 const ProgressSink& progress) = 0;
    virtual void Close() = 0;
};

struct ChannelOpenResult {
    std::int32_t status = 0;
    std::string serverInfo;
    std::shared_ptr<RpcChannel> channel; // set exactly when status is 0
};

// Opens a channel to `endpoint` as `clientId` over the transport the setting picks;
// kStatusAccessDenied for a process without the package's custom capability.
[[nodiscard]] ChannelOpenResult OpenChannel(const std::string& endpoint, const std::string& clientId);

} // namespace Platform::Rpc
