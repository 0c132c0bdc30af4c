/*
 * Builds an image path from the first folder the storage can name and the image folder found on
 * disk; the picture itself is not looked for.
 */
#include "Vistrel/partition/windows/PartitionImages.h"

#include "Vistrel/core/product/IStorage.h"

#include "Platform/files/FileSystem.h"

namespace Lumira {

std::string ResolvePartitionImage(IStorage* storage, std::string_view name)
{
    if (storage == nullptr) {
        return {};
    }
    std::string folder;
    if (!storage->GetString(IStorage::MachineHive, "AppPath", folder, "") || folder.empty()) {
        if (!storage->GetDataFolder(IStorage::ProgramFolder, folder) || folder.empty()) {
            return {};
        }
    }
    // Trailing backslashes go, so "C:\App\" gives "C:\App\img\" and not a doubled separator.
    while (!folder.empty() && folder.back() == '\\') {
        folder.pop_back();
    }
    const DWORD attributes = Platform::GetFileAttributes(folder + "\\img");
    const bool own = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    folder += own ? "\\img\\" : "\\ui\\common\\img\\";
    return folder + std::string(name);
}

} // namespace Lumira
