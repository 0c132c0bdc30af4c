// Who could have put the socket of a pipe in place: the owner and mode of the
// folder that holds it. A client that hands a server anything that matters
// checks both beside the server's credentials (PipeConnection::Peer): a
// folder that another user owns, or that others may write to, lets someone
// else serve the name.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Platform {

struct PipeFolderOwner {
    std::uint32_t uid = 0;
    std::uint32_t mode = 0; // permission bits, e.g. 0700
};

// The folder of the pipe's socket, not following a symbolic link; nullopt
// with ERROR_INVALID_NAME for a name MapPipeName refuses, ERROR_PATH_NOT_FOUND
// when it is missing or no folder.
[[nodiscard]] std::optional<PipeFolderOwner> PipeSocketFolderOwner(std::string_view pipeName);

// This process's effective user, the one its pipe servers require of clients.
std::uint32_t CurrentPipeUser();

// True when `owner` is `uid` and no one else may write to the folder.
bool PipeFolderTrusted(const PipeFolderOwner& owner, std::uint32_t uid);

} // namespace Platform
