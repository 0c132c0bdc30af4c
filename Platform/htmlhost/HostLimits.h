// What the page host lets one peer hold, and for how long. Any local process
// of any user can connect to 127.0.0.1, so none of this waits for the token:
// a peer that breaks a limit costs its own connection, never the pages'.
#pragma once

#include <chrono>
#include <cstddef>

namespace Platform::HostLimits {

// The request line and every header together; more is answered 431.
inline constexpr std::size_t MaxHeaderBytes = 16 * 1024;
// From a request's first byte to the end of its header; later is answered 408.
inline constexpr std::chrono::milliseconds HeaderTime{5'000};
// A connection with no request under way (kept alive, or new) is closed after it.
inline constexpr std::chrono::milliseconds IdleTime{30'000};
// Open at once; a new one beyond it drops the connection idle the longest,
// and is answered 503 when none is idle.
inline constexpr std::size_t MaxConnections = 256;
// A quiet event stream is sent a comment this often, so that the browser and
// anything between keep it open.
inline constexpr std::chrono::milliseconds StreamKeepAlive{15'000};
// After a refusal the host reads on for this long, so that a peer still
// sending its request reads the answer instead of a reset.
inline constexpr std::chrono::milliseconds LingerTime{2'000};

// Threads that run page calls, page files and the page handlers, off the
// event loop. The calls go on to one UI thread, so more would only wait there.
inline constexpr int CallThreads = 4;

} // namespace Platform::HostLimits
