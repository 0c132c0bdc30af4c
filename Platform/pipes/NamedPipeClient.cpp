#include "Platform/pipes/NamedPipeClient.h"

#include "Platform/core/LastError.h"
#include "Platform/pipes/PipeDeadline.h"
#include "Platform/pipes/PipeName.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath->c_str(), socketPath->native().size() + 1);
    const int type = mode == PipeMode::Message ? SOCK_SEQPACKET : SOCK_STREAM;

    const PipeDeadline deadline(timeout);
    for (;;) {
        const int fd = socket(AF_UNIX, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            return Failed(ERROR_NOT_ENOUGH_MEMORY);
        }
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            return PipeConnection::Adopt(fd, mode);
        }
        const int error = errno;
        close(fd);
        DWORD failure = ERROR_PIPE_BUSY;
        switch (error) {
        case ENOENT:
        case ECONNREFUSED: // a socket file nobody listens on
            if (wait == PipeWait::FailIfAbsent) {
                return Failed(ERROR_FILE_NOT_FOUND);
            }
            failure = ERROR_TIMEOUT;
            break;
        case EAGAIN:
        case EINTR:
            failure = ERROR_PIPE_BUSY;
            break;
        case EPROTOTYPE:
            return Failed(ERROR_BAD_PIPE);
        case EACCES:
        case EPERM:
            return Failed(ERROR_ACCESS_DENIED);
        default:
            return Failed(ERROR_PIPE_NOT_CONNECTED);
        }
        if (deadline.Expired()) {
            return Failed(failure);
        }
        poll(nullptr, 0, deadline.Slice(kRetryIntervalMs));
    }
}

bool CallNamedPipe(std::string_view pipeName, std::span<const std::uint8_t> request, std::span<std::uint8_t> reply,
                   std::size_t& bytesRead, Milliseconds timeout)
{
    bytesRead = 0;
    const PipeDeadline deadline(timeout);
    auto connection = ConnectNamedPipe(pipeName, PipeMode::Message, timeout);
    if (!connection) {
        return false;
    }
    if (!connection->Write(request)) {
        return false;
    }
    return connection->Read(reply, bytesRead, deadline.Remaining());
}

} // namespace Platform
