#include "Norvik.AmporaClientLibrary/Helpers/AppVersion.h"

#include "Platform/winrt/PackageIdentity.h"

namespace Norvik::AmporaClientLibrary::Helpers {

std::string AppVersion::GetAppVersion()
{
    const Platform::PackageVersion version = Platform::PackageIdentity::Version();
    return std::to_string(version.Major) + "." + std::to_string(version.Minor) + "." +
           std::to_string(version.Build) + "." + std::to_string(version.Revision);
}

} // namespace Norvik::AmporaClientLibrary::Helpers
