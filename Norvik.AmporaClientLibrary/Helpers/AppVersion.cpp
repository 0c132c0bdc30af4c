#include "Norvik.AmporaClientLibrary/Helpers/AppVersion.h"

#include "Platform/files/KnownFolders.h"
#include "Platform/modules/VersionResources.h"
#include "Platform/winrt/PackageIdentity.h"

namespace Norvik::AmporaClientLibrary::Helpers {

std::string AppVersion::GetAppVersion()
{
    const Platform::PackageVersion version = Platform::PackageIdentity::Version();
    return std::to_string(version.Major) + "." + std::to_string(version.Minor) + "." +
           std::to_string(version.Build) + "." + std::to_string(version.Revision);
}

namespace {

std::string MainExecutableString(const char* name)
{
    const auto info = Platform::GetFileVersionInfo(AppVersion::MainExecutablePath());
    // A file without version information and a missing entry both end as empty text, so callers
    // cannot tell them apart.
    if (!info) {
        return {};
    }
    return Platform::QueryVersionString(*info, name).value_or("");
}

} // namespace

std::string AppVersion::MainExecutablePath()
{
    return Platform::KnownFolderPath(Platform::KnownFolder::PackageInstall, Platform::PackageIdentity::FamilyName()) +
           "\\Ampora.exe";
}

std::string AppVersion::GetAppCompany() { return MainExecutableString("CompanyName"); }

std::string AppVersion::GetAppCopyright() { return MainExecutableString("LegalCopyright"); }

} // namespace Norvik::AmporaClientLibrary::Helpers
