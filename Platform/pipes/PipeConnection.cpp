/*
 * Moves bytes or whole messages over one connected Unix-domain socket and turns socket errors into
 * Windows-style last errors. Both public reads go through ReadSome(), which hands message mode to
 * ReadMessage(); that parks a non-empty message in pending_ and lets TakePending() deal it out in
 * buffer-sized parts. The transfers use non-blocking calls and leave the waiting to WaitForPipe(),
 * so one PipeDeadline covers all the retries of a call. After Close() fd_ is -1, and later reads
 * and writes fail with ERROR_INVALID_HANDLE.
 */
#include "Platform/pipes/PipeConnection.h"

#include "Platform/core/LastError.h"
#include "Platform/pipes/PipeDeadline.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Platform {

namespace {

bool Fail(DWORD error)
{
    SetLastError(error);
    return false;
}

bool WaitFailure(PipeWaitResult result)
{
    return Fail(result == PipeWaitResult::TimedOut ? ERROR_TIMEOUT : ERROR_BROKEN_PIPE);
}

} // namespace

// Owns `fd` from the call on: it is closed here on failure and by the connection otherwise, so the
// caller must not close it in either case.
std::unique_ptr<PipeConnection> PipeConnection::Adopt(int fd, PipeMode mode)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    PeerCredentials peer{static_cast<std::int32_t>(credentials.pid), static_cast<std::uint32_t>(credentials.uid)};
    return std::unique_ptr<PipeConnection>(new PipeConnection(fd, mode, peer));
}

PipeConnection::PipeConnection(int fd, PipeMode mode, PeerCredentials peer) : fd_(fd), mode_(mode), peer_(peer) {}

PipeConnection::~PipeConnection() { Close(); }

void PipeConnection::Close()
{
    if (fd_ >= 0) {
        close(fd_);
        // Marks the handle closed, so a second Close() or the destructor does not close a
        // descriptor number that the process may have reused.
        fd_ = -1;
    }
}

void PipeConnection::Shutdown()
{
    if (fd_ >= 0) {
        shutdown(fd_, SHUT_RDWR);
    }
}

bool PipeConnection::Write(std::string_view data)
{
    return Write(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
}

bool PipeConnection::Write(std::span<const std::uint8_t> data)
{
    if (fd_ < 0) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    const PipeDeadline forever(kPipeWaitForever);
    std::size_t sent = 0;
    // The condition comes last so that empty data still reaches send() once, which in message mode
    // sends an empty message.
    do {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that could end
        // the process.
        const ssize_t n = send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (WaitForPipe(fd_, POLLOUT, forever) != PipeWaitResult::Ready) {
                return Fail(ERROR_NO_DATA);
            }
            continue;
        }
        if (errno == EMSGSIZE) {
            return Fail(ERROR_INVALID_PARAMETER);
        }
        return Fail(ERROR_NO_DATA);
    } while (sent < data.size());
    return true;
}

bool PipeConnection::Read(std::span<std::uint8_t> buffer, std::size_t& bytesRead, Milliseconds timeout)
{
    return ReadSome(buffer, bytesRead, PipeDeadline(timeout));
}

bool PipeConnection::ReadSome(std::span<std::uint8_t> buffer, std::size_t& bytesRead, const PipeDeadline& deadline)
{
    bytesRead = 0;
    if (fd_ < 0) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    if (mode_ == PipeMode::Message) {
        return ReadMessage(buffer, bytesRead, deadline);
    }
    if (buffer.empty()) {
        return true;
    }
    // Ready does not promise data: recv() may still find none or be interrupted, and the wait then
    // resumes on the same deadline.
    for (;;) {
        const PipeWaitResult wait = WaitForPipe(fd_, POLLIN, deadline);
        if (wait != PipeWaitResult::Ready) {
            return WaitFailure(wait);
        }
        const ssize_t n = recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n > 0) {
            bytesRead = static_cast<std::size_t>(n);
            return true;
        }
        if (n == 0) {
            return Fail(ERROR_BROKEN_PIPE);
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            return Fail(ERROR_BROKEN_PIPE);
        }
    }
}

// With "0123456789" pending and a 4-byte buffer, three calls copy 4, 4 and 2 bytes. The offset
// goes to 4, 8 and 10; the first two return false with ERROR_MORE_DATA, the last empties pending_
// and returns true.
bool PipeConnection::TakePending(std::span<std::uint8_t> buffer, std::size_t& bytesRead)
{
    const std::size_t left = pending_.size() - pendingOffset_;
    const std::size_t take = std::min(left, buffer.size());
    if (take > 0) {
        std::memcpy(buffer.data(), pending_.data() + pendingOffset_, take);
    }
    bytesRead = take;
    pendingOffset_ += take;
    if (pendingOffset_ < pending_.size()) {
        return Fail(ERROR_MORE_DATA);
    }
    pending_.clear();
    pendingOffset_ = 0;
    return true;
}

bool PipeConnection::WaitUntilPeerRead(Milliseconds timeout)
{
    if (fd_ < 0) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    const PipeDeadline deadline(timeout);
    for (;;) {
        int unread = 0;
        if (ioctl(fd_, TIOCOUTQ, &unread) != 0) {
            return Fail(ERROR_BROKEN_PIPE);
        }
        // Tested before the close, so a peer that read everything and then left still counts as
        // success.
        if (unread == 0) {
            return true;
        }
        if (PeerClosed()) {
            return Fail(ERROR_BROKEN_PIPE);
        }
        if (deadline.Expired()) {
            return Fail(ERROR_TIMEOUT);
        }
        poll(nullptr, 0, deadline.Slice(5));
    }
}

bool PipeConnection::PeerClosed() const
{
    pollfd p{fd_, POLLIN | POLLRDHUP, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
}

bool PipeConnection::ReadMessage(std::span<std::uint8_t> buffer, std::size_t& bytesRead, const PipeDeadline& deadline)
{
    // The rest of a started message comes before any wait on the socket, so it is delivered even
    // past the deadline.
    if (pendingOffset_ < pending_.size()) {
        return TakePending(buffer, bytesRead);
    }
    for (;;) {
        const PipeWaitResult wait = WaitForPipe(fd_, POLLIN, deadline);
        if (wait != PipeWaitResult::Ready) {
            return WaitFailure(wait);
        }
        // The whole length of the next message, without taking it.
        const ssize_t length = recv(fd_, nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
        if (length < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                continue;
            }
            return Fail(ERROR_BROKEN_PIPE);
        }
        if (length == 0) {
            // An empty message and the peer's close both read as zero bytes.
            if (PeerClosed()) {
                return Fail(ERROR_BROKEN_PIPE);
            }
            // Takes the empty message off the queue; the peek left it there, and the next read
            // would see it again.
            recv(fd_, nullptr, 0, MSG_DONTWAIT);
            return true;
        }
        std::vector<std::uint8_t> message(static_cast<std::size_t>(length));
        const ssize_t got = recv(fd_, message.data(), message.size(), MSG_DONTWAIT);
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                continue;
            }
            return Fail(ERROR_BROKEN_PIPE);
        }
        message.resize(static_cast<std::size_t>(got));
        pending_ = std::move(message);
        pendingOffset_ = 0;
        return TakePending(buffer, bytesRead);
    }
}

bool PipeConnection::ReadToEnd(std::string& out, Milliseconds timeout, std::size_t cap)
{
    out.clear();
    if (fd_ < 0) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    const PipeDeadline deadline(timeout);
    std::uint8_t chunk[4096];
    while (out.size() < cap) {
        std::size_t got = 0;
        // Keeps `out` from growing past the cap: with a cap of 5000 and a full first chunk of
        // 4096, the next read asks for 904.
        const std::size_t want = std::min(sizeof chunk, cap - out.size());
        const bool whole = ReadSome(std::span(chunk, want), got, deadline);
        out.append(reinterpret_cast<const char*>(chunk), got);
        // ERROR_MORE_DATA only means that a message was larger than the chunk, and the next pass
        // fetches its rest.
        if (!whole && GetLastError() != ERROR_MORE_DATA) {
            return GetLastError() == ERROR_BROKEN_PIPE; // the peer's close ends the reply
        }
    }
    // At the cap: the peer either closes now or had more to say.
    if (pendingOffset_ < pending_.size()) {
        return Fail(ERROR_MORE_DATA);
    }
    const PipeWaitResult wait = WaitForPipe(fd_, POLLIN, deadline);
    if (wait != PipeWaitResult::Ready) {
        return WaitFailure(wait);
    }
    std::uint8_t probe = 0;
    const ssize_t n = recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    // A waiting byte means that more than `cap` was sent. In message mode, zero bytes with the
    // peer still there is an empty message, which counts as more too.
    if (n > 0 || (n == 0 && mode_ == PipeMode::Message && !PeerClosed())) {
        return Fail(ERROR_MORE_DATA);
    }
    return true;
}

} // namespace Platform
