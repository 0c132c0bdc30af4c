/*
 * Carries commands over Unix-domain sockets, each of which has passed the peer check and the open
 * exchange before it is used. A command takes a socket from the pool or connects a new one, writes
 * one frame, reads frames until one carries the status, and hands the socket back. The mutex
 * guards closed_, idle_ and busy_ and is not held while a command waits for its reply. Close marks
 * the channel first, so sockets returned or connected later are ended instead of pooled.
 */
#include "Platform/rpc/SocketRpcChannel.h"

#include "Platform/core/FailureText.h"
#include "Platform/core/SecureWipe.h"
#include "Platform/json/JsonRead.h"
#include "Platform/rpc/RpcFrames.h"
#include "Platform/rpc/RpcSocketPath.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Platform::Rpc {

namespace {

// Connects and runs the open exchange. Returns the socket, or -1 with `status` set.
int ConnectAndOpen(const std::string& endpoint, const std::string& clientId, std::int32_t& status,
                   std::string& serverInfo)
{
    auto path = RpcSocketPath(endpoint);
    if (!path) {
        status = kStatusInvalidParameter;
        return -1;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path->string();
    // The path must leave room for its terminating zero, which the copy below includes. With
    // Linux's 108-byte field, 107 characters fit and 108 are refused.
    if (text.size() >= sizeof address.sun_path) {
        status = kStatusServerUnavailable;
        return -1;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);

    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        status = kStatusOutOfMemory;
        return -1;
    }
    int rc;
    do {
        rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        status = kStatusServerUnavailable;
        return -1;
    }
    // Whoever listens here reaches the firmware on our behalf: only our own user or root.
    auto peer = PeerUid(fd);
    // Checked before the first frame is written, so a peer running as another user does not even
    // receive the client id.
    if (!peer || !IsTrustedPeerUid(*peer, ::geteuid())) {
        ::close(fd);
        status = kStatusAccessDenied;
        return -1;
    }
    if (!WriteFrame(fd, {{"op", "open"}, {"clientId", clientId}})) {
        ::close(fd);
        status = kStatusCallFailed;
        return -1;
    }
    auto answer = ReadFrame(fd);
    // An unreadable answer and one without an integer status are treated alike, as a failed call.
    // A status that is present is passed on unchanged, along with any server information, even
    // when it refuses the open.
    const auto openStatus = answer ? JsonMemberAs<std::int32_t>(*answer, "status") : std::nullopt;
    if (!openStatus) {
        ::close(fd);
        status = kStatusCallFailed;
        return -1;
    }
    status = *openStatus;
    serverInfo = JsonMemberAs<std::string>(*answer, "serverInfo").value_or(std::string());
    if (status != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The server ends the session when the socket ends all the same, so a close
// frame that cannot be written changes nothing.
void SayCloseAndClose(int fd)
{
    static_cast<void>(WriteFrame(fd, {{"op", "close"}}));
    ::close(fd);
}

} // namespace

ChannelOpenResult SocketRpcChannel::Open(const std::string& endpoint, const std::string& clientId)
{
    ChannelOpenResult result;
    int fd = ConnectAndOpen(endpoint, clientId, result.status, result.serverInfo);
    if (fd < 0)
        return result;
    result.channel = std::make_shared<SocketRpcChannel>(endpoint, clientId, fd);
    return result;
}

// Takes ownership of a connected socket whose open exchange has succeeded; it starts out idle.
SocketRpcChannel::SocketRpcChannel(std::string endpoint, std::string clientId, int firstSocket)
    : endpoint_(std::move(endpoint)), clientId_(std::move(clientId)), idle_{firstSocket}
{
}

SocketRpcChannel::~SocketRpcChannel()
{
    Close();
}

// Returns a socket listed in busy_, or -1 with a status set. Each success must be matched by one
// GiveBack, which is what removes it from busy_ again.
int SocketRpcChannel::TakeSocket(std::int32_t& status)
{
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            status = kStatusInvalidHandle;
            return -1;
        }
        if (!idle_.empty()) {
            int fd = idle_.back();
            idle_.pop_back();
            busy_.insert(fd);
            return fd;
        }
    }
    std::string ignored;
    std::int32_t openStatus = 0;
    // Connecting can block, so it runs unlocked; other commands and Close can proceed meanwhile.
    int fd = ConnectAndOpen(endpoint_, clientId_, openStatus, ignored);
    if (fd < 0) {
        status = openStatus == 0 ? kStatusCallFailed : openStatus;
        return -1;
    }
    std::lock_guard lock(mutex_);
    // The channel may have closed during the connect. Close could not see this socket, as it was
    // in neither list, so it has to be ended here.
    if (closed_) {
        SayCloseAndClose(fd);
        status = kStatusInvalidHandle;
        return -1;
    }
    busy_.insert(fd);
    return fd;
}

void SocketRpcChannel::GiveBack(int fd, bool healthy)
{
    std::unique_lock lock(mutex_);
    // Removed from busy_ before the descriptor is closed. Once closed, its number can be reused,
    // and Close would then shut down an unrelated descriptor.
    busy_.erase(fd);
    // Healthy means the final reply was read in full. A socket abandoned halfway must not be
    // pooled, since the next command would read the leftovers as its own answer.
    if (healthy && !closed_) {
        idle_.push_back(fd);
        return;
    }
    lock.unlock();
    if (healthy)
        SayCloseAndClose(fd);
    else
        ::close(fd);
}

CommandReply SocketRpcChannel::Execute(const std::string& module, std::uint32_t command, const std::string& request,
                                       const ProgressSink& progress)
{
    std::int32_t status = 0;
    int fd = TakeSocket(status);
    if (fd < 0)
        return {status, {}};

    // Declared outside the block so that the frame is wiped and destroyed before the wait for the
    // reply, which may be long.
    bool sent = false;
    {
        nlohmann::json frame = {{"op", "execute"}, {"module", module}, {"command", command}, {"request", request}};
        // The request may hold a password: wipe the frame's copy before the frame goes.
        ScopedSecureWipe wipeRequest(frame["request"].get_ref<std::string&>());
        sent = WriteFrame(fd, frame);
    }
    if (!sent) {
        GiveBack(fd, false);
        return {kStatusCallFailed, {}};
    }
    // Frames with a "progress" member are handed on and the loop goes round; the first one without
    // it must be the result. For example, {"progress":"half"} then {"status":0,"reply":"ok"} calls
    // the handler once and returns "ok".
    for (;;) {
        auto answer = ReadFrame(fd);
        if (!answer || !answer->is_object()) {
            GiveBack(fd, false);
            return {kStatusCallFailed, {}};
        }
        if (const auto* progressText = JsonMember(*answer, "progress")) {
            // A progress value that is not a string is skipped without ending the command.
            const auto text = JsonAs<std::string>(*progressText);
            if (text && progress) {
                try {
                    progress(*text);
                } catch (...) {
                    // The caller's failure must not end the call.
                    LogCaughtException("RPC: the progress handler of ", module, " command ", command);
                }

            }
            continue;
        }
        const auto replyStatus = JsonMemberAs<std::int32_t>(*answer, "status");
        if (!replyStatus) {
            GiveBack(fd, false);
            return {kStatusCallFailed, {}};
        }
        CommandReply reply;
        reply.status = *replyStatus;
        if (reply.status == 0)
            reply.reply = JsonMemberAs<std::string>(*answer, "reply").value_or(std::string());
        // A non-zero status is still a complete exchange, so the socket goes back to the pool.
        GiveBack(fd, true);
        return reply;
    }
}

// A second call returns at once, so the destructor can call this after an explicit Close.
void SocketRpcChannel::Close()
{
    std::vector<int> idle;
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return;
        closed_ = true;
        // Once swapped out, the idle sockets belong to this call alone, and their close frames can
        // be written after the lock is released.
        idle.swap(idle_);
        // Wake commands blocked on a reply; they close their own sockets.
        for (int fd : busy_)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (int fd : idle)
        SayCloseAndClose(fd);
}

} // namespace Platform::Rpc
