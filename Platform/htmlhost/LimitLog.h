// What the page host did to a peer that broke one of its limits, logged the
// first time each kind happens in a host's run: a peer that does it again
// and again costs the log nothing.
#pragma once

#include <array>
#include <cstddef>

namespace Platform {

enum class LimitKind {
    OversizedHeader, // answered 431
    SlowHeader,      // answered 408
    IdleConnection,  // closed
    DroppedForRoom,  // closed for a new connection
    RefusedForRoom,  // answered 503: every connection was busy
    StreamPeerGone,  // its event stream ended
    AcceptFailed,    // the system gave no new connection
    Count,
};

// On the host's loop only.
class LimitLog {
public:
    void Note(LimitKind kind);

private:
    std::array<bool, static_cast<std::size_t>(LimitKind::Count)> logged_{};
};

} // namespace Platform
