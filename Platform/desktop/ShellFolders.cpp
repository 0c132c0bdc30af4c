/*
 * Translates a CSIDL number into a known folder and returns its Windows path once the directory is
 * known to exist, creating it first if the caller asks.
 */
#include "Platform/desktop/ShellFolders.h"

#include "Platform/files/FileSystem.h"
#include "Platform/files/KnownFolders.h"
#include "Platform/files/WindowsPath.h"

namespace Platform {

namespace {

std::optional<KnownFolder> FolderOf(int csidl)
{
    switch (csidl) {
    case CSIDL_DESKTOPDIRECTORY:
        return KnownFolder::Desktop;
    case CSIDL_APPDATA:
        return KnownFolder::RoamingAppData;
    case CSIDL_LOCAL_APPDATA:
        return KnownFolder::LocalAppData;
    case CSIDL_COMMON_APPDATA:
        return KnownFolder::CommonAppData;
    case CSIDL_WINDOWS:
        return KnownFolder::Windows;
    case CSIDL_SYSTEM:
        return KnownFolder::System;
    case CSIDL_PROGRAM_FILES:
        return KnownFolder::ProgramFiles;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<std::string> SHGetSpecialFolderPathW(HWND, int csidl, bool create)
{
    const auto folder = FolderOf(csidl);
    if (!folder) {
        return std::nullopt;
    }
    std::string path = KnownFolderPath(*folder);
    const DWORD attributes = GetFileAttributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return path;
    }
    // Reached when nothing is there or the path is not a directory. The mapped host path serves
    // only to create the folder; the caller still gets the Windows path.
    const auto mapped = MapWindowsPath(path);
    if (create && mapped && CreateDirectoryChain(*mapped)) {
        return path;
    }
    return std::nullopt;
}

} // namespace Platform
