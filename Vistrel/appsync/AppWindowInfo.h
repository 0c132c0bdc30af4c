// The window an identity was taken from, or a class and title pair that stands
// for one.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <string>

namespace Lumira {

struct AppWindowInfo {
    std::u16string className;
    std::u16string title;
    HWND hwnd = nullptr;
    std::int32_t tag = 0; // 0 in every identity this system builds

    // Empty for a handle that is no window.
    static AppWindowInfo FromWindow(HWND hwnd);
    // Class, title and the tag in upper-case hexadecimal.
    std::u16string ToText() const;
    // The class names (when both have one) and titles (when both have one)
    // agree, and a tag on this side is met by none or the same on the other.
    bool Matches(const AppWindowInfo& other) const;
    bool IsEmpty() const { return className.empty() && title.empty(); }
};

} // namespace Lumira
