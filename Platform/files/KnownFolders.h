// The Windows texts of the folders the system asks the shell for. They are
// ordinary Windows paths: callers map them with MapWindowsPath like any other.
#pragma once

#include <string>
#include <string_view>

namespace Platform {

enum class KnownFolder {
    CommonAppData,     // C:\ProgramData
    RoamingAppData,    // C:\Users\<user>\AppData\Roaming
    LocalAppData,      // C:\Users\<user>\AppData\Local
    ProgramFiles,      // C:\Program Files
    Windows,           // C:\Windows
    System,            // C:\Windows\System32
    Desktop,           // C:\Users\<user>\Desktop
    PackageLocal,      // ...\AppData\Local\Packages\<family>\LocalState
    PackageRoaming,    // ...\AppData\Local\Packages\<family>\RoamingState
    PackageLocalCache, // ...\AppData\Local\Packages\<family>\LocalCache
    PackageInstall,    // C:\Program Files\WindowsApps\<family>
    ProgramFolder,     // the folder of the running executable (SetProgramFolder)
};

inline constexpr std::string_view kDefaultPackageFamilyName = "ZK4M9T3P.NorvikAmpora_q7m2xk8rtb3wd";
inline constexpr std::string_view kDefaultUserName = "user";
inline constexpr std::string_view kDefaultProgramFolder = "C:\\Program Files\\Norvik Vistrel";

// The environment's USERNAME when it is a plain file name, else "user": a name
// that could climb out of C:\Users never becomes part of a folder.
std::string CurrentUserName();

// The package folders use `packageFamilyName`; a family name that is not a
// plain file name falls back to the default family.
std::string KnownFolderPath(KnownFolder folder,
                            std::string_view packageFamilyName = kDefaultPackageFamilyName);

// The executable's folder for KnownFolder::ProgramFolder (a Windows path);
// an empty text restores kDefaultProgramFolder.
void SetProgramFolder(std::string_view windowsPath);

} // namespace Platform
