// The serving end of a named pipe: one listening socket at the pipe's path, from
// which any number of client connections are accepted.
#pragma once

#include "Platform/pipes/PipeConnection.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace Platform {

class NamedPipeServer {
public:
    // Creates the pipe. nullptr and the last error: ERROR_INVALID_NAME (see
    // MapPipeName), ERROR_ACCESS_DENIED when another server, in this or another
    // process, already serves the name. A socket left behind by a server that
    // ended without cleaning up is replaced.
    [[nodiscard]] static std::unique_ptr<NamedPipeServer> Create(std::string_view pipeName, PipeMode mode);
    // The same at a socket path another stand-in built under the state root;
    // its folder is made private (0700). ERROR_FILENAME_EXCED_RANGE when the
    // path does not fit a socket address.
    [[nodiscard]] static std::unique_ptr<NamedPipeServer> CreateAtPath(const std::filesystem::path& socketPath,
                                                                       PipeMode mode);

    // Removes the socket; connections already accepted stay usable.
    ~NamedPipeServer();
    NamedPipeServer(const NamedPipeServer&) = delete;
    NamedPipeServer& operator=(const NamedPipeServer&) = delete;

    // Waits for the next client. nullptr and the last error: ERROR_TIMEOUT when
    // the clock passed `timeout`, ERROR_OPERATION_ABORTED once Stop() was called.
    // A client of another user than the required one is closed unseen, and the
    // wait goes on.
    [[nodiscard]] std::unique_ptr<PipeConnection> Accept(Milliseconds timeout);

    // Ends a waiting Accept and every later one; callable from any thread.
    void Stop();

    // Only clients of this user are accepted: this process's effective user by
    // default; nullopt accepts anyone who can reach the socket.
    void SetRequiredPeerUid(std::optional<std::uint32_t> uid);

    const std::filesystem::path& SocketPath() const { return socketPath_; }
    PipeMode Mode() const { return mode_; }

private:
    NamedPipeServer(std::filesystem::path socketPath, PipeMode mode, int listenFd, int stopFd, int ownerFd);

    std::filesystem::path socketPath_;
    PipeMode mode_;
    int listenFd_;
    int stopFd_;
    int ownerFd_; // holds the lock that makes this process the name's one server
    std::atomic<std::int64_t> requiredUid_; // negative: anyone
};

} // namespace Platform
