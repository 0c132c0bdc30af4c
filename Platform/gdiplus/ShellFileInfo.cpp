/*
 * Finds an executable's icon by matching its path against the process images of the current
 * virtual desktop, then loads the icon file recorded there at the size the flags ask for.
 */
#include "Platform/gdiplus/ShellFileInfo.h"

#include "Platform/core/Text.h"
#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/gdiplus/Icons.h"

#include <string>

namespace Platform {

namespace {

// The icon file recorded for the first process of that image that has one.
std::string IconOfImage(std::string_view image)
{
    const auto desktop = CurrentDesktop();
    for (const DesktopProcess& process : desktop->processes) {
        if (!process.icon.empty() && EqualsIgnoreCase(process.image, image)) {
            return process.icon;
        }
    }
    return {};
}

} // namespace

DWORD_PTR SHGetFileInfoW(const char16_t* path, DWORD, SHFILEINFOW* info, UINT infoSize, UINT flags)
{
    // Refused before `info` is written, since it may be null or of another size;
    // SHGFI_USEFILEATTRIBUTES is among the flags refused.
    if (!path || !info || infoSize != sizeof(SHFILEINFOW) || (flags & ~(SHGFI_ICON | SHGFI_SMALLICON)) != 0 ||
        !(flags & SHGFI_ICON)) {
        return 0;
    }
    *info = SHFILEINFOW{};
    const std::string icon = IconOfImage(Utf16ToUtf8(path));
    if (icon.empty()) {
        return 0;
    }
    // SHGFI_LARGEICON is 0 and cannot be tested, so large is simply the absence of the small bit.
    info->hIcon = LoadIconFile(icon, (flags & SHGFI_SMALLICON) ? SmallIconSize : DefaultIconSize);
    return info->hIcon ? 1 : 0;
}

} // namespace Platform
