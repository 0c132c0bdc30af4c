// The processes the process stand-ins know, shared by the image and module
// calls and the process snapshot.
#pragma once

#include "Platform/core/WinTypes.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Platform::DesktopDetail {

struct KnownProcess {
    DWORD id = 0;
    std::string name;  // the executable's file name
    std::string image; // Windows path
};

// This process, the virtual desktop's and those a test named, by id.
std::vector<KnownProcess> KnownProcesses();

// The process of a handle OpenProcess gave and not yet closed.
std::optional<DWORD> ProcessOfHandle(HANDLE handle);

// Closes a snapshot handle; false for any other.
bool CloseSnapshot(HANDLE handle);

} // namespace Platform::DesktopDetail
