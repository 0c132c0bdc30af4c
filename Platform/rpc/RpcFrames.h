// Frames of the RPC socket transport: a 4-byte little-endian length, then that
// many bytes of UTF-8 JSON. Client to server:
//   {"op":"open","clientId":"..."}     -> {"status":0,"serverInfo":"..."}
//   {"op":"execute","module":"...","command":N,"request":"..."}
//                                      -> {"progress":"..."} (any number), then {"status":N,"reply":"..."}
//   {"op":"close"}
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>

namespace Platform::Rpc {

// Larger frames are refused on both sides.
inline constexpr std::size_t kMaxFrameBytes = 16u * 1024u * 1024u;

// Writes one frame in full; false when the peer is gone or the frame is too large.
// Never raises SIGPIPE.
[[nodiscard]] bool WriteFrame(int fd, const nlohmann::json& message);

// Reads one frame; nullopt on end of stream, a read error, an over-long frame or
// text that is not JSON (nesting deeper than MaxJsonNesting included).
[[nodiscard]] std::optional<nlohmann::json> ReadFrame(int fd);

} // namespace Platform::Rpc
