/*
 * Looks up who owns the folder of a pipe's socket and who may write to it, leaving the judgement
 * to PipeFolderTrusted().
 */
#include "Platform/pipes/PipeOwner.h"

#include "Platform/core/LastError.h"
#include "Platform/pipes/PipeName.h"

#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

std::optional<PipeFolderOwner> PipeSocketFolderOwner(std::string_view pipeName)
{
    const auto socketPath = MapPipeName(pipeName);
    if (!socketPath) {
        return std::nullopt;
    }
    struct stat info {};
    if (lstat(socketPath->parent_path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    return PipeFolderOwner{static_cast<std::uint32_t>(info.st_uid), static_cast<std::uint32_t>(info.st_mode & 07777)};
}

std::uint32_t CurrentPipeUser() { return static_cast<std::uint32_t>(geteuid()); }

bool PipeFolderTrusted(const PipeFolderOwner& owner, std::uint32_t uid)
{
    // Mode 0700 passes for the right user; 0720 fails on the group's write bit, even when the
    // owner matches.
    return owner.uid == uid && (owner.mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace Platform
