// The Windows error a failed file call on a host path reports.
#pragma once

#include "Platform/core/WinTypes.h"

#include <filesystem>

namespace Platform::Detail {

// ENOENT is ERROR_FILE_NOT_FOUND when the folder exists, else ERROR_PATH_NOT_FOUND.
DWORD FileErrorFromErrno(int error, const std::filesystem::path& path);

} // namespace Platform::Detail
