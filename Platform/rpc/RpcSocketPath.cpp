/*
 * Builds the socket path of an endpoint and judges a peer by its uid. RpcSocketPath joins a name
 * to the directory only after IsValidEndpointName has passed it, so a name such as a/b yields
 * nullopt and never a path.
 */
#include "Platform/rpc/RpcSocketPath.h"

#include "Platform/core/StateRoot.h"

#include <sys/socket.h>

#include <algorithm>
#include <string>

namespace Platform::Rpc {

bool IsValidEndpointName(std::string_view endpoint)
{
    if (endpoint.empty() || endpoint.size() > 64 || endpoint == "." || endpoint == "..")
        return false;
    return std::all_of(endpoint.begin(), endpoint.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.';
    });
}

std::optional<std::filesystem::path> RpcSocketPath(std::string_view endpoint)
{
    if (!IsValidEndpointName(endpoint))
        return std::nullopt;
    return StateRoot() / "rpc" / std::string(endpoint);
}

bool IsTrustedPeerUid(uid_t peer, uid_t self)
{
    return peer == self || peer == 0;
}

std::optional<uid_t> PeerUid(int fd)
{
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    // The kernel supplies these credentials, not the peer; an answer of another size counts as no
    // uid.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

} // namespace Platform::Rpc
