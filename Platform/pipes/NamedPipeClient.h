// The client end of a named pipe.
#pragma once

#include "Platform/pipes/PipeConnection.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

namespace Platform {

enum class PipeWait {
    FailIfAbsent,  // no server: ERROR_FILE_NOT_FOUND at once
    WaitForServer, // no server: keep trying until the time-out
};

// Connects to the pipe, trying again until `timeout` passes on the clock while
// the server is busy (or, with WaitForServer, absent). The connection's Peer()
// is the serving process, so a caller can check who serves the pipe before it
// sends anything. nullptr and the last error:
// ERROR_INVALID_NAME, ERROR_FILE_NOT_FOUND, ERROR_PIPE_BUSY (still busy at the
// deadline), ERROR_TIMEOUT (no server appeared in time), ERROR_BAD_PIPE (the
// server serves the other mode), ERROR_ACCESS_DENIED.
[[nodiscard]] std::unique_ptr<PipeConnection> ConnectNamedPipe(std::string_view pipeName, PipeMode mode,
                                                               Milliseconds timeout,
                                                               PipeWait wait = PipeWait::FailIfAbsent);

// The same for a socket at a path the caller built under the state root (other
// stand-ins that share this socket layer); ERROR_FILENAME_EXCED_RANGE when the
// path does not fit a socket address.
[[nodiscard]] std::unique_ptr<PipeConnection> ConnectSocketPath(const std::filesystem::path& socketPath, PipeMode mode,
                                                                Milliseconds timeout,
                                                                PipeWait wait = PipeWait::FailIfAbsent);

// Connects in message mode, writes `request` as one message, reads one reply
// into `reply`, closes. `timeout` bounds the whole call. `server`, when given,
// receives the serving process's credentials once connected (and is left as
// it was when no connection was made). False with the last error of the step
// that failed; ERROR_MORE_DATA when the reply was larger than `reply` (which
// then holds its start, `bytesRead` its size).
[[nodiscard]] bool CallNamedPipe(std::string_view pipeName, std::span<const std::uint8_t> request,
                                 std::span<std::uint8_t> reply, std::size_t& bytesRead, Milliseconds timeout,
                                 PeerCredentials* server = nullptr);

// The same, but the request is written only when `acceptServer` accepts the
// serving process, so nothing reaches a process that took the name. A refused
// server gives false with ERROR_ACCESS_DENIED and nothing sent.
[[nodiscard]] bool CallNamedPipe(std::string_view pipeName, std::span<const std::uint8_t> request,
                                 std::span<std::uint8_t> reply, std::size_t& bytesRead, Milliseconds timeout,
                                 const std::function<bool(const PeerCredentials&)>& acceptServer);

} // namespace Platform
