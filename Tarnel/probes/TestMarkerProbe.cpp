#include "Tarnel/probes/PlatformProbes.h"

#include "Platform/core/Text.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/KnownFolders.h"
#include "Platform/files/WindowsPath.h"
#include "Tarnel/lists/PlatformEvidencePlaces.h"

namespace Tarnel {

namespace {

// The shell hands the folder's path over in a buffer of this many characters.
constexpr std::size_t kFolderPathCapacity = 260;

} // namespace

bool IsTestMarkerPresent()
{
    const std::string folder = Platform::KnownFolderPath(Platform::KnownFolder::CommonAppData);
    if (folder.empty() || Platform::Utf8ToUtf16(folder).size() >= kFolderPathCapacity) {
        return false;
    }
    // The attribute query maps the Windows path under the state root itself.
    const DWORD attributes = Platform::GetFileAttributes(Platform::JoinWindowsPath(folder, kTestMarkerFolderName));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace Tarnel
