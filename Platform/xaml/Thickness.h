// A frame's four widths (Thickness), as markup writes them: "2" for all four
// or "left,top,right,bottom".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Platform::Xaml {

struct Thickness {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    static Thickness Uniform(double width) { return {width, width, width, width}; }
    friend bool operator==(const Thickness&, const Thickness&) = default;
};

// "2", "1,2" (left and right, top and bottom) or "1,2,3,4"; none otherwise.
std::optional<Thickness> ParseThickness(std::string_view text);
// The shortest of those forms.
std::string ThicknessText(const Thickness& thickness);

} // namespace Platform::Xaml
