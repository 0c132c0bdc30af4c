/*
 * Builds the Windows text of each known folder from fixed roots, the user's name and a package
 * family name. The two names that come from outside pass IsPlainWindowsName before they are joined
 * in, and a default takes their place when they fail. The program folder is the one piece of
 * shared state: it is read and set under one mutex and goes back to its default on a process
 * reset.
 */
#include "Platform/files/KnownFolders.h"

#include "Platform/core/Environment.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/files/WindowsPath.h"

#include <mutex>

namespace Platform {

namespace {

std::mutex g_programFolderMutex;
std::string g_programFolder(kDefaultProgramFolder);
// Registered while statics are initialised, after the mutex and the text above that
// SetProgramFolder uses. The empty argument restores the default.
const bool g_programFolderReset = (RegisterProcessReset([] { SetProgramFolder({}); }), true);

std::string UserProfile() { return JoinWindowsPath("C:\\Users", CurrentUserName()); }

std::string PackageFolder(std::string_view family, std::string_view leaf)
{
    // A family such as "..\\x" holds a separator, so the default family stands in for it and the
    // result stays under Packages.
    const std::string_view name = IsPlainWindowsName(family) ? family : kDefaultPackageFamilyName;
    std::string folder = JoinWindowsPath(UserProfile(), "AppData\\Local\\Packages");
    folder = JoinWindowsPath(folder, name);
    return JoinWindowsPath(folder, leaf);
}

} // namespace

std::string CurrentUserName()
{
    if (auto name = GetEnvironmentVariable("USERNAME"); name && IsPlainWindowsName(*name)) {
        return *name;
    }
    return std::string(kDefaultUserName);
}

std::string KnownFolderPath(KnownFolder folder, std::string_view packageFamilyName)
{
    switch (folder) {
    case KnownFolder::CommonAppData:
        return "C:\\ProgramData";
    case KnownFolder::RoamingAppData:
        return JoinWindowsPath(UserProfile(), "AppData\\Roaming");
    case KnownFolder::LocalAppData:
        return JoinWindowsPath(UserProfile(), "AppData\\Local");
    case KnownFolder::ProgramFiles:
        return "C:\\Program Files";
    case KnownFolder::Windows:
        return "C:\\Windows";
    case KnownFolder::System:
        return "C:\\Windows\\System32";
    case KnownFolder::Desktop:
        return JoinWindowsPath(UserProfile(), "Desktop");
    case KnownFolder::PackageLocal:
        return PackageFolder(packageFamilyName, "LocalState");
    case KnownFolder::PackageRoaming:
        return PackageFolder(packageFamilyName, "RoamingState");
    case KnownFolder::PackageLocalCache:
        return PackageFolder(packageFamilyName, "LocalCache");
    case KnownFolder::PackageInstall: {
        const std::string_view name =
            IsPlainWindowsName(packageFamilyName) ? packageFamilyName : kDefaultPackageFamilyName;
        return JoinWindowsPath("C:\\Program Files\\WindowsApps", name);
    }
    case KnownFolder::ProgramFolder: {
        // The return value is copied while the lock is still held, so a concurrent
        // SetProgramFolder cannot change the text halfway through.
        std::lock_guard lock(g_programFolderMutex);
        return g_programFolder;
    }
    }
    return {};
}

void SetProgramFolder(std::string_view windowsPath)
{
    std::lock_guard lock(g_programFolderMutex);
    g_programFolder = windowsPath.empty() ? std::string(kDefaultProgramFolder) : std::string(windowsPath);
}

} // namespace Platform
