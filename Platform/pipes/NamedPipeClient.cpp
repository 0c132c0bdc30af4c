/*
 * Connects to a pipe's Unix-domain socket, retrying while the server is busy or awaited, and
 * builds a one-message request and reply on top of that. A pipe name is first mapped to a socket
 * path; both ways of connecting then share one retry loop. Results are null or false on failure,
 * with the reason in the last error.
 */
#include "Platform/pipes/NamedPipeClient.h"

#include "Platform/core/LastError.h"
#include "Platform/pipes/PipeDeadline.h"
#include "Platform/pipes/PipeName.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace Platform {

namespace {

// Real milliseconds between connection attempts on the real clock.
constexpr int kRetryIntervalMs = 10;

std::unique_ptr<PipeConnection> Failed(DWORD error)
{
    SetLastError(error);
    return nullptr;
}

} // namespace

std::unique_ptr<PipeConnection> ConnectNamedPipe(std::string_view pipeName, PipeMode mode, Milliseconds timeout,
                                                 PipeWait wait)
{
    const auto socketPath = MapPipeName(pipeName);
    if (!socketPath) {
        return nullptr;
    }
    return ConnectSocketPath(*socketPath, mode, timeout, wait);
}

std::unique_ptr<PipeConnection> ConnectSocketPath(const std::filesystem::path& socketPath, PipeMode mode,
                                                  Milliseconds timeout, PipeWait wait)
{
    // The size must stay below the array's, since the terminating zero copied below needs a place
    // too.
    if (socketPath.empty() || socketPath.native().size() >= sizeof(sockaddr_un::sun_path)) {
        return Failed(ERROR_FILENAME_EXCED_RANGE);
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.native().size() + 1);
    // SOCK_SEQPACKET keeps message boundaries; SOCK_STREAM is a plain run of bytes.
    const int type = mode == PipeMode::Message ? SOCK_SEQPACKET : SOCK_STREAM;

    const PipeDeadline deadline(timeout);
    std::unique_ptr<PipeConnection> connection;
    // Holds the reason of the latest try, which becomes the caller's error if time runs out.
    DWORD failure = ERROR_PIPE_BUSY;
    // One try; true once it connected or failed for good (`failure` says why).
    auto attempt = [&]() -> bool {
        // A fresh socket for each try. Being non-blocking, connect reports a full queue at once
        // and does not wait past the deadline.
        const int fd = socket(AF_UNIX, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            failure = ERROR_NOT_ENOUGH_MEMORY;
            return true;
        }
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            connection = PipeConnection::Adopt(fd, mode);
            failure = ERROR_SUCCESS;
            return true;
        }
        // Saved before close, which may overwrite errno.
        const int error = errno;
        close(fd);
        switch (error) {
        case ENOENT:
        case ECONNREFUSED: // a socket file nobody listens on
            if (wait == PipeWait::FailIfAbsent) {
                failure = ERROR_FILE_NOT_FOUND;
                return true;
            }
            // Kept apart from ERROR_PIPE_BUSY, so the caller can tell a server that did not appear
            // from one that was full.
            failure = ERROR_TIMEOUT;
            return false;
        case EAGAIN:
        case EINTR:
            failure = ERROR_PIPE_BUSY;
            return false;
        // The socket at the path has the other type, so trying again would not help.
        case EPROTOTYPE:
            failure = ERROR_BAD_PIPE;
            return true;
        case EACCES:
        case EPERM:
            failure = ERROR_ACCESS_DENIED;
            return true;
        default:
            failure = ERROR_PIPE_NOT_CONNECTED;
            return true;
        }
    };
    auto finish = [&]() -> std::unique_ptr<PipeConnection> {
        if (failure != ERROR_SUCCESS) {
            return Failed(failure);
        }
        return std::move(connection); // Adopt set the last error if it failed
    };

    // The first try comes before any look at the deadline, so even a zero time-out gets one.
    if (attempt()) {
        return finish();
    }
    Clock& clock = GetClock();
    if (deadline.Remaining() != Milliseconds::max() && dynamic_cast<SystemClock*>(&clock) == nullptr) {
        // A test clock tries again as it waits, and one that advances by
        // itself jumps to the deadline instead of retrying for ever.
        std::mutex mutex;
        // Nobody notifies this; it and the mutex are there because WaitFor needs them. The tries
        // happen as WaitFor evaluates its predicate.
        std::condition_variable never;
        std::unique_lock lock(mutex);
        if (clock.WaitFor(lock, never, deadline.Remaining(), attempt)) {
            return finish();
        }
        return Failed(failure);
    }
    for (;;) {
        if (deadline.Expired()) {
            return Failed(failure);
        }
        // With no descriptors poll merely sleeps. The try comes after the sleep and before the
        // next expiry check, so the last slice is still followed by one.
        poll(nullptr, 0, deadline.Slice(kRetryIntervalMs));
        if (attempt()) {
            return finish();
        }
    }
}

bool CallNamedPipe(std::string_view pipeName, std::span<const std::uint8_t> request, std::span<std::uint8_t> reply,
                   std::size_t& bytesRead, Milliseconds timeout, PeerCredentials* server)
{
    // Uses the other overload with a check that accepts everyone and only copies the credentials
    // out.
    return CallNamedPipe(pipeName, request, reply, bytesRead, timeout, [server](const PeerCredentials& peer) {
        if (server) {
            *server = peer;
        }
        return true;
    });
}

bool CallNamedPipe(std::string_view pipeName, std::span<const std::uint8_t> request, std::span<std::uint8_t> reply,
                   std::size_t& bytesRead, Milliseconds timeout,
                   const std::function<bool(const PeerCredentials&)>& acceptServer)
{
    // Set first, so a call that fails before reading reports 0 bytes.
    bytesRead = 0;
    const PipeDeadline deadline(timeout);
    auto connection = ConnectNamedPipe(pipeName, PipeMode::Message, timeout);
    if (!connection) {
        return false;
    }
    // Has to come before Write, so that a refused server receives nothing. An empty function skips
    // the check.
    if (acceptServer && !acceptServer(connection->Peer())) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (!connection->Write(request)) {
        return false;
    }
    // Read gets only what is left: if connecting and writing took 300 of 1000 ms, 700 remain.
    return connection->Read(reply, bytesRead, deadline.Remaining());
}

} // namespace Platform
