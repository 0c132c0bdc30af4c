// Colours and solid brushes of the headless XAML stand-in.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Platform::Xaml {

struct Color {
    std::uint8_t A = 255, R = 0, G = 0, B = 0;
    friend bool operator==(const Color&, const Color&) = default;
};

namespace Colors {
inline constexpr Color Black{255, 0, 0, 0};
inline constexpr Color White{255, 255, 255, 255};
inline constexpr Color Red{255, 255, 0, 0};
inline constexpr Color Transparent{0, 255, 255, 255};
} // namespace Colors

struct SolidColorBrush {
    Xaml::Color Color;
    friend bool operator==(const SolidColorBrush&, const SolidColorBrush&) = default;
};

// Markup's colour texts: "#RRGGBB", "#AARRGGBB" or a named colour (Black,
// White, Red, Transparent); none for anything else.
std::optional<Color> ParseMarkupColor(std::string_view text);

} // namespace Platform::Xaml
