// Where the socket of an endpoint lives, and whom a socket peer may be.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>

namespace Platform::Rpc {

// Endpoint names are plain names: letters, digits, '_', '-', '.', not "." or "..",
// at most 64 characters. Anything else never becomes a path.
bool IsValidEndpointName(std::string_view endpoint);

// <StateRoot()>/rpc/<endpoint>, or nullopt for an invalid name.
std::optional<std::filesystem::path> RpcSocketPath(std::string_view endpoint);

// A peer is trusted when it runs as the same user as this process, or as root.
bool IsTrustedPeerUid(uid_t peer, uid_t self);

// The uid of the process at the other end of a connected Unix-domain socket.
std::optional<uid_t> PeerUid(int fd);

} // namespace Platform::Rpc
