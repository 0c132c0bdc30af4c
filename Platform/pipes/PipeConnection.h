// One connected end of a named pipe, on either side.
#pragma once

#include "Platform/core/Clock.h"
#include "Platform/core/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class PipeDeadline;

// Message mode keeps each write a message of its own (SOCK_SEQPACKET); byte mode
// is a stream (SOCK_STREAM).
enum class PipeMode { Byte, Message };

// Who is at the other end, as the kernel saw it when the connection was made.
struct PeerCredentials {
    std::int32_t pid = 0;
    std::uint32_t uid = 0;
};

inline constexpr Milliseconds kPipeWaitForever = Milliseconds::max();
// The most a byte-mode reply is read to, unless the caller bounds it lower.
inline constexpr std::size_t kPipeReadCap = 65536;

// Failures return false (or nullptr) and set Platform::GetLastError():
// ERROR_TIMEOUT (the clock passed the time-out), ERROR_BROKEN_PIPE (the peer
// closed before anything more arrived), ERROR_NO_DATA (writing after the peer
// closed), ERROR_MORE_DATA (the message did not fit), ERROR_INVALID_HANDLE (closed here).
// One thread may read while another writes.
class PipeConnection {
public:
    // Takes a connected Unix-domain socket; nullptr when its peer cannot be identified.
    [[nodiscard]] static std::unique_ptr<PipeConnection> Adopt(int fd, PipeMode mode);

    ~PipeConnection();
    PipeConnection(const PipeConnection&) = delete;
    PipeConnection& operator=(const PipeConnection&) = delete;

    PipeMode Mode() const { return mode_; }
    const PeerCredentials& Peer() const { return peer_; }

    // Message mode: `data` goes as one message. Byte mode: all of it is written.
    // Waits while the peer's buffer is full.
    [[nodiscard]] bool Write(std::span<const std::uint8_t> data);
    [[nodiscard]] bool Write(std::string_view data);

    // Message mode: one message; when it is larger than `buffer`, the buffer is
    // filled, false is returned with ERROR_MORE_DATA, and the rest of the same
    // message comes with the next Read. Byte mode: what has arrived, at least one byte.
    [[nodiscard]] bool Read(std::span<std::uint8_t> buffer, std::size_t& bytesRead,
                            Milliseconds timeout = kPipeWaitForever);

    // Reads until the peer closes. True when it closed after at most `cap` bytes;
    // false with ERROR_MORE_DATA when it sent more (`out` holds the first `cap`),
    // or ERROR_TIMEOUT (`out` holds what came in time).
    [[nodiscard]] bool ReadToEnd(std::string& out, Milliseconds timeout, std::size_t cap = kPipeReadCap);

    // Waits until the peer has read everything written so far, so that the
    // next write arrives apart from it. False with ERROR_TIMEOUT, or
    // ERROR_BROKEN_PIPE when the peer closed first.
    [[nodiscard]] bool WaitUntilPeerRead(Milliseconds timeout);

    // Closing wakes the peer's reads with ERROR_BROKEN_PIPE.
    void Close();
    // Ends both directions but keeps the handle: a read waiting on another
    // thread wakes with ERROR_BROKEN_PIPE, and the peer sees the close.
    // Safe from any thread; Close() afterwards releases the handle.
    void Shutdown();

private:
    PipeConnection(int fd, PipeMode mode, PeerCredentials peer);
    [[nodiscard]] bool ReadSome(std::span<std::uint8_t> buffer, std::size_t& bytesRead, const PipeDeadline& deadline);
    [[nodiscard]] bool ReadMessage(std::span<std::uint8_t> buffer, std::size_t& bytesRead,
                                   const PipeDeadline& deadline);
    [[nodiscard]] bool TakePending(std::span<std::uint8_t> buffer, std::size_t& bytesRead);
    bool PeerClosed() const;

    int fd_;
    PipeMode mode_;
    PeerCredentials peer_;
    // The unread rest of a message that did not fit the reader's buffer.
    std::vector<std::uint8_t> pending_;
    std::size_t pendingOffset_ = 0;
};

} // namespace Platform
