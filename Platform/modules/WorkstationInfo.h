// NetWkstaGetInfo at level 102, which programs read the system's version
// from: the simulated machine's (machine.json "os"), platform 500 (NT).
#pragma once

#include "Platform/core/WinTypes.h"

#include <memory>
#include <string>

namespace Platform {

inline constexpr DWORD NERR_Success = 0;
inline constexpr DWORD ERROR_INVALID_LEVEL = 124;
inline constexpr DWORD PLATFORM_ID_NT = 500;

struct WKSTA_INFO_102 {
    DWORD wki102_platform_id = PLATFORM_ID_NT;
    std::string wki102_computername;
    std::string wki102_langroup;
    DWORD wki102_ver_major = 0;
    DWORD wki102_ver_minor = 0;
    std::string wki102_lanroot;
    DWORD wki102_logged_on_users = 1;
};

// Level 102 only (ERROR_INVALID_LEVEL otherwise); a server name other than
// none is this machine as well. The answer is the caller's to keep, so it
// needs no NetApiBufferFree.
DWORD NetWkstaGetInfo(const char* serverName, DWORD level, std::unique_ptr<WKSTA_INFO_102>* info);

} // namespace Platform
