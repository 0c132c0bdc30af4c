/*
 * Turns a pipe name into the path of its socket, or refuses it with a last error. The prefix is
 * stripped first, so a bare name and a full one pass the same checks: "\\.\PIPE\ICS_Communicator"
 * and "ics_communicator" both end as pipes/ics_communicator.
 */
#include "Platform/pipes/PipeName.h"

#include "Platform/core/LastError.h"
#include "Platform/core/StateRoot.h"
#include "Platform/core/Text.h"

#include <sys/un.h>

namespace Platform {

namespace {

constexpr std::string_view kLocalPrefix = "\\\\.\\";
constexpr std::string_view kPipeFolder = "pipe\\";

std::optional<std::filesystem::path> Refuse(DWORD error)
{
    SetLastError(error);
    return std::nullopt;
}

} // namespace

std::filesystem::path PipesFolder() { return StateRoot() / "pipes"; }

std::optional<std::filesystem::path> MapPipeName(std::string_view pipeName)
{
    std::string_view name = pipeName;
    if (name.starts_with("\\\\") || name.starts_with("//")) {
        if (!name.starts_with(kLocalPrefix)) {
            return Refuse(ERROR_INVALID_NAME); // another computer, or a malformed prefix
        }
        name.remove_prefix(kLocalPrefix.size());
        if (name.size() < kPipeFolder.size() || !EqualsIgnoreCase(name.substr(0, kPipeFolder.size()), kPipeFolder)) {
            return Refuse(ERROR_INVALID_NAME);
        }
        name.remove_prefix(kPipeFolder.size());
    }
    // The explicit length 3 keeps the NUL in the searched set; a plain literal would end before
    // it.
    if (name.empty() || name.front() == '.' || name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos ||
        name.find("..") != std::string_view::npos) {
        return Refuse(ERROR_INVALID_NAME);
    }
    std::filesystem::path path = PipesFolder() / ToLowerAscii(name);
    // At equal size there would be no room left for the terminating NUL.
    if (path.native().size() >= sizeof(sockaddr_un::sun_path)) {
        return Refuse(ERROR_FILENAME_EXCED_RANGE);
    }
    return path;
}

} // namespace Platform
