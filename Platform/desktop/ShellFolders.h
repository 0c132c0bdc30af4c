// The shell's special folders by CSIDL number (SHGetSpecialFolderPathW), as
// Windows paths of the machine's known folders (KnownFolders.h).
#pragma once

#include "Platform/core/WinTypes.h"

#include <optional>
#include <string>

inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
inline constexpr int CSIDL_APPDATA = 0x001A;
inline constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
inline constexpr int CSIDL_COMMON_APPDATA = 0x0023;
inline constexpr int CSIDL_WINDOWS = 0x0024;
inline constexpr int CSIDL_SYSTEM = 0x0025;
inline constexpr int CSIDL_PROGRAM_FILES = 0x0026;

namespace Platform {

// The folder's path; none for a number the shell does not know, or for a
// folder that does not exist unless `create` makes it.
[[nodiscard]] std::optional<std::string> SHGetSpecialFolderPathW(HWND owner, int csidl, bool create);

} // namespace Platform
