/*
 * Serves an RpcServer to clients over a Unix-domain socket. Start binds the socket and runs
 * AcceptLoop on its own thread; that loop admits peers by uid and gives each a Session with a
 * thread in Serve, which reads frames in turn and passes them to server_. mutex_ guards sessions_,
 * their done flags and stopping_. Stop wakes the loop through a pipe, joins it, then ends and
 * joins the sessions that ReapFinished has not yet collected. Start and Stop use the descriptors
 * without a lock, so they must not overlap.
 */
#include "Platform/rpc/RpcSocketServer.h"

#include "Platform/core/FailureText.h"
#include "Platform/core/SecureWipe.h"
#include "Platform/json/JsonRead.h"
#include "Platform/rpc/RpcFrames.h"
#include "Platform/rpc/RpcSocketPath.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Platform::Rpc {

namespace {

bool MakeAddress(const std::filesystem::path& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // The terminating NUL has to fit as well, so on Linux, where sun_path has 108 bytes, the
    // longest path is 107.
    if (text.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// True when a live server answers on the socket file.
bool SomeoneListens(const sockaddr_un& address)
{
    int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    bool live = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return live;
}

std::string TextMember(const nlohmann::json& frame, const char* key)
{
    return JsonMemberAs<std::string>(frame, key).value_or(std::string());
}

// Moves a text member out of the frame and wipes what the frame kept of it
// (a short text stays in the moved-from string's inline buffer).
std::string TakeTextMember(nlohmann::json& frame, const char* key)
{
    auto it = frame.find(key);
    if (it == frame.end() || !it->is_string())
        return std::string();
    auto& text = it->get_ref<std::string&>();
    std::string taken = std::move(text);
    SecureWipe(text);
    return taken;
}

// Shares one socket between the command's progress texts and its final answer;
// progress that arrives after the command ended is dropped.
struct FrameWriter {
    std::mutex mutex;
    int fd;
    bool open = true;

    bool Write(const nlohmann::json& frame)
    {
        std::lock_guard lock(mutex);
        return open && WriteFrame(fd, frame);
    }
    // The shared mutex makes End wait for a running Write, and afterwards every Write returns
    // false without touching fd. A sink that the server keeps past the command thus cannot write
    // to a descriptor that was closed and given out anew.
    void End()
    {
        std::lock_guard lock(mutex);
        open = false;
    }
};

} // namespace

RpcSocketServer::RpcSocketServer(std::string endpoint, std::shared_ptr<RpcServer> server)
    : endpoint_(std::move(endpoint)), server_(std::move(server))
{
}

RpcSocketServer::~RpcSocketServer()
{
    Stop();
}

bool RpcSocketServer::Start()
{
    if (listenFd_ >= 0 || !server_)
        return false;
    auto path = RpcSocketPath(endpoint_);
    if (!path)
        return false;
    sockaddr_un address;
    if (!MakeAddress(*path, address))
        return false;

    std::error_code ec;
    std::filesystem::create_directories(path->parent_path(), ec);
    if (ec)
        return false;
    ::chmod(path->parent_path().c_str(), 0700);
    // bind fails when the path exists, and a socket file outlasts a process that ended without
    // removing it. So a file whose listener accepts a connection stops the start, and any other is
    // removed.
    if (std::filesystem::exists(*path, ec)) {
        if (SomeoneListens(address))
            return false;
        std::filesystem::remove(*path, ec);
    }

    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return false;
    }
    ::chmod(path->c_str(), 0600);

    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        ::close(fd);
        std::filesystem::remove(*path, ec);
        return false;
    }
    // Set only when nothing above has failed, so listenFd_ >= 0 means started, and set before the
    // thread begins, because AcceptLoop reads these members.
    path_ = *path;
    listenFd_ = fd;
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return true;
}

void RpcSocketServer::Stop()
{
    if (listenFd_ < 0)
        return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // poll waits without a timeout, so this byte is what surely wakes the accept loop. After the
    // join below no session can be added while the list is collected.
    char wake = 1;
    while (::write(wakeWrite_, &wake, 1) < 0 && errno == EINTR) {
    }
    if (acceptThread_.joinable())
        acceptThread_.join();

    std::list<Session> sessions;
    {
        std::lock_guard lock(mutex_);
        // Only the reading side: a call in flight still writes its answer,
        // idle sessions read the end and finish.
        for (auto& session : sessions_)
            ::shutdown(session.fd, SHUT_RD);
        // Joining has to wait until the lock is released, since Serve takes mutex_ as its last
        // step; holding it across the join would block both threads for good.
        sessions.splice(sessions.end(), sessions_);
    }
    for (auto& session : sessions) {
        if (session.thread.joinable())
            session.thread.join();
        ::close(session.fd);
    }

    ::close(listenFd_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
    // Lets a second Stop return at once and a later Start pass its first check.
    listenFd_ = wakeRead_ = wakeWrite_ = -1;
    std::error_code ec;
    std::filesystem::remove(path_, ec);
}

// Takes finished sessions out under the lock and joins them outside it. Only AcceptLoop calls it,
// after a wake-up by the listening socket, so an ended session keeps its descriptor until the next
// connection or Stop.
void RpcSocketServer::ReapFinished()
{
    std::list<Session> finished;
    {
        std::lock_guard lock(mutex_);
        for (auto it = sessions_.begin(); it != sessions_.end();) {
            auto next = std::next(it);
            if (it->done)
                finished.splice(finished.end(), sessions_, it);
            it = next;
        }
    }
    for (auto& session : finished) {
        if (session.thread.joinable())
            session.thread.join();
        ::close(session.fd);
    }
}

void RpcSocketServer::AcceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        int ready = ::poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        ReapFinished();
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        auto peer = PeerUid(fd);
        if (!peer || !IsTrustedPeerUid(*peer, ::geteuid())) {
            ::close(fd);
            continue;
        }
        std::lock_guard lock(mutex_);
        if (stopping_) {
            ::close(fd);
            return;
        }
        // A std::list keeps its elements in place when others come and go, and splice does not
        // move them either, so the pointer given to the thread stays valid until the session is
        // joined.
        auto& session = sessions_.emplace_back();
        session.fd = fd;
        session.thread = std::thread([this, s = &session] { Serve(s); });
    }
}

void RpcSocketServer::Serve(Session* session)
{
    const int fd = session->fd;
    std::string clientId;
    bool opened = false;
    // A client that breaks its conversation costs its own session, never the server.
    try {
        for (;;) {
            auto frame = ReadFrame(fd);
            if (!frame || !frame->is_object())
                break;
            // The request may carry a setup password: out of the frame at once, wiped on every path.
            std::string request = TakeTextMember(*frame, "request");
            ScopedSecureWipe wipeRequest(request);
            const std::string op = TextMember(*frame, "op");
            if (op == "open" && !opened) {
                clientId = TextMember(*frame, "clientId");
                OpenReply reply;
                try {
                    reply = server_->Open(endpoint_, clientId);
                } catch (...) {
                    LogCaughtException("RPC: the server opening ", endpoint_);
                    reply = {kStatusCallFailed, {}};
                }
                if (!WriteFrame(fd, {{"status", reply.status}, {"serverInfo", reply.serverInfo}}))
                    break;
                // Only status 0 opens the conversation; a refusal is sent to the client and ends
                // the session, and server_->Close is then not called.
                opened = reply.status == 0;
                if (!opened)
                    break;
            } else if (op == "execute" && opened) {
                const auto command = JsonMemberAs<std::uint32_t>(*frame, "command");
                if (!command)
                    break;
                // Moving a short text copies its characters, so request and call.request each have
                // their own wipe.
                CommandCall call{endpoint_, clientId, TextMember(*frame, "module"), *command, std::move(request)};
                ScopedSecureWipe wipeCallRequest(call.request);
                auto writer = std::make_shared<FrameWriter>();
                writer->fd = fd;
                ProgressSink progress = [writer](const std::string& text) { writer->Write({{"progress", text}}); };
                CommandReply reply;
                try {
                    reply = server_->Execute(call, progress);
                } catch (...) {
                    LogCaughtExceptionWithoutMessage("RPC: the server running ", call.module, " command ", call.command);
                    reply = {kStatusCallFailed, {}};
                }
                bool ok = writer->Write({{"status", reply.status}, {"reply", reply.reply}});
                writer->End();
                if (!ok)
                    break;
            } else if (op == "close" && opened) {
                break;
            } else {
                break; // out of order or unknown: end the conversation
            }
        }
    } catch (...) {
        LogCaughtExceptionWithoutMessage("RPC: serving a client of ", endpoint_);
    }
    // Reached on every way out of the loop, be it a close, a lost client, a broken frame or Stop,
    // so a successful Open is matched by one Close.
    if (opened) {
        try {
            server_->Close(endpoint_, clientId);
        } catch (...) {
            LogCaughtException("RPC: the server closing ", endpoint_);
        }

    }
    // The peer sees the end now, not when a later connection reaps the session.
    ::shutdown(fd, SHUT_RDWR);
    std::lock_guard lock(mutex_);
    // The last step, as the session may be reaped from here on. Closing fd is left to whoever
    // joins the thread, so its number is not reused while this thread still works with it.
    session->done = true;
}

} // namespace Platform::Rpc
