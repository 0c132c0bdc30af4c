/*
 * Asks the shell for a program's icon, large before small, and falls back to the system's stock
 * application icon.
 */
#include "Vistrel/appsync/AppFileIcon.h"

#include "Platform/gdiplus/Icons.h"
#include "Platform/gdiplus/ShellFileInfo.h"

#include <string>

namespace Lumira {

HICON GetFileIcon(std::u16string_view path)
{
    // The shell call needs a terminated string, which a view does not promise.
    const std::u16string file(path);
    for (const UINT size : {SHGFI_LARGEICON, SHGFI_SMALLICON}) {
        SHFILEINFOW info;
        if (Platform::SHGetFileInfoW(file.c_str(), 0, &info, sizeof info, SHGFI_ICON | size) != 0 &&
            info.hIcon != nullptr) {
            return info.hIcon;
        }
    }
    return Platform::LoadIconW(nullptr, IDI_APPLICATION);
}

} // namespace Lumira
