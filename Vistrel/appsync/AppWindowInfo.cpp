/*
 * Captures a window's class and title and compares two such captures, treating a part that either
 * side lacks as no obstacle.
 */
#include "Vistrel/appsync/AppWindowInfo.h"

#include "Platform/core/Text.h"
#include "Platform/desktop/Window.h"

#include <cstdio>

namespace Lumira {

AppWindowInfo AppWindowInfo::FromWindow(HWND hwnd)
{
    AppWindowInfo info;
    if (hwnd != nullptr && Platform::IsWindow(hwnd)) {
        info.className = Platform::Utf8ToUtf16(Platform::GetClassName(hwnd));
        info.title = Platform::Utf8ToUtf16(Platform::GetWindowText(hwnd));
        info.hwnd = hwnd;
    }
    return info;
}

std::u16string AppWindowInfo::ToText() const
{
    char hex[16];
    // Cast to unsigned, so a tag of -1 prints as FFFFFFFF; eight digits fit the buffer.
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(tag));
    return className + title + Platform::Utf8ToUtf16(hex);
}

bool AppWindowInfo::Matches(const AppWindowInfo& other) const
{
    std::u16string mine;
    std::u16string theirs;
    // A part counts only when both sides have it. With a class only here and a title only there,
    // both strings stay empty and the two match.
    if (!className.empty() && !other.className.empty()) {
        mine = className;
        theirs = other.className;
    }
    if (!title.empty() && !other.title.empty()) {
        mine += title;
        theirs += other.title;
    }
    return mine == theirs && (tag == 0 || other.tag == 0 || other.tag == tag);
}

} // namespace Lumira
