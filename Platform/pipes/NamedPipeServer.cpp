/*
 * Serves a pipe name on a listening Unix-domain socket and hands out accepted connections.
 * Creation runs in a fixed order: private folders, a lock on the name, removal of a stale socket,
 * then bind and listen; each failure undoes the steps before it. The lock is held for the server's
 * whole life, which is what makes replacing or removing the socket file its right alone. Accept
 * waits on the listening socket and a stop event together, so another thread can end it.
 */
#include "Platform/pipes/NamedPipeServer.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/core/LastError.h"
#include "Platform/pipes/PipeDeadline.h"
#include "Platform/pipes/PipeName.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace Platform {

namespace {

// A private folder (0700), created if missing and tightened if it was looser.
bool EnsurePrivateFolder(const std::filesystem::path& folder)
{
    // Errors are ignored because mkdir below fails anyway if the parent is missing.
    std::error_code ignored;
    std::filesystem::create_directories(folder.parent_path(), ignored);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat info {};
    // lstat does not follow links, so a symbolic link fails the folder test. A folder of another
    // user is refused as well.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
        return false;
    }
    return (info.st_mode & 0777) == 0700 || chmod(folder.c_str(), 0700) == 0;
}

template <class T>
std::unique_ptr<T> Failed(DWORD error)
{
    SetLastError(error);
    return nullptr;
}

} // namespace

std::unique_ptr<NamedPipeServer> NamedPipeServer::Create(std::string_view pipeName, PipeMode mode)
{
    const auto socketPath = MapPipeName(pipeName);
    if (!socketPath) {
        return nullptr;
    }
    return CreateAtPath(*socketPath, mode);
}

std::unique_ptr<NamedPipeServer> NamedPipeServer::CreateAtPath(const std::filesystem::path& path, PipeMode mode)
{
    // The parent is required because the lock folder is placed in it.
    if (path.empty() || path.native().size() >= sizeof(sockaddr_un::sun_path) || !path.has_parent_path()) {
        return Failed<NamedPipeServer>(ERROR_FILENAME_EXCED_RANGE);
    }
    const std::optional<std::filesystem::path> socketPath = path;
    const auto folder = socketPath->parent_path();
    // Lock files live apart from the sockets; pipe names never start with '.'.
    const auto owners = folder / ".owners";
    if (!EnsurePrivateFolder(folder) || !EnsurePrivateFolder(owners)) {
        return Failed<NamedPipeServer>(ERROR_ACCESS_DENIED);
    }

    const auto ownerPath = owners / socketPath->filename();
    // O_CLOEXEC keeps a program started later from inheriting the descriptor and holding the lock
    // after this server is gone.
    const int ownerFd = open(ownerPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (ownerFd < 0) {
        return Failed<NamedPipeServer>(ERROR_ACCESS_DENIED);
    }
    // The lock belongs to this opening of the file, so a second server in the same process is
    // refused just like one in another process.
    if (flock(ownerFd, LOCK_EX | LOCK_NB) != 0) {
        close(ownerFd);
        return Failed<NamedPipeServer>(ERROR_ACCESS_DENIED); // someone serves this name
    }

    // Holding the lock, any socket at the path is one a dead server left behind.
    struct stat info {};
    if (lstat(socketPath->c_str(), &info) == 0) {
        // Only a socket is removed; an ordinary file or folder at the path makes creation fail and
        // stays untouched.
        if (!S_ISSOCK(info.st_mode) || unlink(socketPath->c_str()) != 0) {
            close(ownerFd);
            return Failed<NamedPipeServer>(ERROR_ACCESS_DENIED);
        }
    }

    const int type = mode == PipeMode::Message ? SOCK_SEQPACKET : SOCK_STREAM;
    const int listenFd = socket(AF_UNIX, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd < 0) {
        close(ownerFd);
        return Failed<NamedPipeServer>(ERROR_NOT_ENOUGH_MEMORY);
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath->c_str(), socketPath->native().size() + 1);
    fchmod(listenFd, 0600); // the socket file takes this mode at bind
    // listen comes last: until then clients are refused, so the file mode is in place before the
    // first one can connect.
    if (bind(listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        chmod(socketPath->c_str(), 0600) != 0 || listen(listenFd, SOMAXCONN) != 0) {
        close(listenFd);
        // Removed while the lock is still held, so it cannot be another server's socket.
        unlink(socketPath->c_str());
        close(ownerFd);
        return Failed<NamedPipeServer>(ERROR_ACCESS_DENIED);
    }
    const int stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd < 0) {
        close(listenFd);
        unlink(socketPath->c_str());
        close(ownerFd);
        return Failed<NamedPipeServer>(ERROR_NOT_ENOUGH_MEMORY);
    }
    return std::unique_ptr<NamedPipeServer>(new NamedPipeServer(*socketPath, mode, listenFd, stopFd, ownerFd));
}

// Takes over all three descriptors; the destructor closes them.
NamedPipeServer::NamedPipeServer(std::filesystem::path socketPath, PipeMode mode, int listenFd, int stopFd,
                                 int ownerFd)
    : socketPath_(std::move(socketPath)),
      mode_(mode),
      listenFd_(listenFd),
      stopFd_(stopFd),
      ownerFd_(ownerFd),
      requiredUid_(static_cast<std::int64_t>(geteuid()))
{
}

// The lock goes last. Released earlier, it would let a new server bind the path, and the unlink
// here would then remove that server's socket.
NamedPipeServer::~NamedPipeServer()
{
    close(listenFd_);
    unlink(socketPath_.c_str());
    close(stopFd_);
    // The lock file stays: removing it could let two later servers lock different files.
    close(ownerFd_);
}

// Nothing in this class reads the counter back, so the event stays set and later Accept calls end
// too.
void NamedPipeServer::Stop()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(stopFd_, &one, sizeof one);
}

void NamedPipeServer::SetRequiredPeerUid(std::optional<std::uint32_t> uid)
{
    // The 64-bit signed field holds every 32-bit user number and still leaves -1 free for
    // "anyone".
    requiredUid_ = uid ? static_cast<std::int64_t>(*uid) : -1;
}

std::unique_ptr<PipeConnection> NamedPipeServer::Accept(Milliseconds timeout)
{
    // One deadline for all rounds, so refused clients do not lengthen the wait.
    const PipeDeadline deadline(timeout);
    for (;;) {
        switch (WaitForPipe(listenFd_, POLLIN, deadline, stopFd_)) {
        case PipeWaitResult::Ready:
            // Leaves the switch only, and goes on to accept the client.
            break;
        case PipeWaitResult::Stopped:
            return Failed<PipeConnection>(ERROR_OPERATION_ABORTED);
        case PipeWaitResult::TimedOut:
            return Failed<PipeConnection>(ERROR_TIMEOUT);
        case PipeWaitResult::Failed:
            return Failed<PipeConnection>(ERROR_BROKEN_PIPE);
        }
        // Non-blocking, as is the listening socket: a client that left after the wait makes this
        // fail at once and not hang.
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // Returned, not retried: the client would still be queued, so the wait would end at
            // once and the loop would spin.
            if (errno == EMFILE || errno == ENFILE || errno == ENOMEM || errno == ENOBUFS) {
                return Failed<PipeConnection>(ERROR_NOT_ENOUGH_MEMORY);
            }
            continue; // gone before it was taken, or a spurious wake-up
        }
        auto connection = PipeConnection::Adopt(fd, mode_);
        if (!connection) {
            continue;
        }
        // Read once, so both comparisons use the same value even if another thread changes it
        // meanwhile.
        const std::int64_t required = requiredUid_;
        if (required >= 0 && connection->Peer().uid != static_cast<std::uint64_t>(required)) {
            OutputDebugText("pipe " + socketPath_.filename().string() + ": refused a client of user " +
                            std::to_string(connection->Peer().uid));
            continue;
        }
        return connection;
    }
}

} // namespace Platform
