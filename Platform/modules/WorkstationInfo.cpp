/*
 * Answers the level 102 query with fixed names and the simulated machine's version numbers; the
 * platform id and user count keep their struct defaults.
 */
#include "Platform/modules/WorkstationInfo.h"

#include "Platform/machine/CurrentMachine.h"

namespace Platform {

DWORD NetWkstaGetInfo(const char* /*serverName*/, DWORD level, std::unique_ptr<WKSTA_INFO_102>* info)
{
    // Both checks come before any write, so a refused call leaves the caller's pointer as it was.
    if (info == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    if (level != 102) {
        return ERROR_INVALID_LEVEL;
    }
    const auto machine = CurrentMachine();
    auto answer = std::make_unique<WKSTA_INFO_102>();
    answer->wki102_computername = "NORVIK-PC";
    answer->wki102_langroup = "WORKGROUP";
    answer->wki102_ver_major = machine->os.major;
    answer->wki102_ver_minor = machine->os.minor;
    answer->wki102_lanroot = "C:\\Windows";
    *info = std::move(answer);
    return NERR_Success;
}

} // namespace Platform
