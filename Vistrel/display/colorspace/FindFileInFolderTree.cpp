/*
 * Locates the executable's folder and searches a tree below a given folder. The recursion shares
 * the caller's found flag and result folder, so the first match at any depth ends the loops on
 * every level.
 */
#include "Vistrel/display/colorspace/FindFileInFolderTree.h"

#include "Platform/core/Text.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/FolderListing.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/modules/ModuleLoader.h"

std::string ColorSpaceProgramFolder()
{
    std::string path = Platform::GetModuleFileName(nullptr).value_or("");
    path = path.substr(0, 260);
    const auto slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool FindFileInFolderTree(bool& found, std::string& wanted, const std::string& folder, std::string& foundFolder)
{
    wanted = Platform::ToLowerAscii(wanted);
    if (found) {
        return true;
    }
    // The listing refuses patterns past 260 characters, which also bounds the depth.
    const auto entries = Platform::ListFolder(folder);
    if (!entries) {
        return found;
    }
    // The first entry is the folder's own.
    for (std::size_t i = 1; i < entries->size() && !found; ++i) {
        const auto& entry = (*entries)[i];
        // The equality holds for a directory with no other attribute. A link also carries the
        // reparse-point bit, so it is not entered and cannot lead the recursion in circles.
        if (entry.attributes == FILE_ATTRIBUTE_DIRECTORY) {
            if (!entry.name.starts_with('.')) {
                FindFileInFolderTree(found, wanted, Platform::JoinWindowsPath(folder, entry.name), foundFolder);
            }
            continue;
        }
        // A substring is enough: "gm_1.ini" also matches "xgm_1.ini". The caller learns the folder
        // but not the name that matched.
        if (Platform::ToLowerAscii(entry.name).find(wanted) != std::string::npos) {
            foundFolder = folder;
            found = true;
        }
    }
    return found;
}
