/*
 * Turns a markup colour text into a Color: the four names are matched first, then the hex digits
 * are read pair by pair through HexByte.
 */
#include "Platform/xaml/Color.h"

#include <charconv>

namespace Platform::Xaml {
namespace {

std::optional<std::uint8_t> HexByte(std::string_view two)
{
    unsigned value = 0;
    auto [end, error] = std::from_chars(two.data(), two.data() + two.size(), value, 16);
    // from_chars stops at the first character that isn't a hex digit, so the end check refuses a
    // pair such as "1G".
    if (error != std::errc() || end != two.data() + two.size())
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

} // namespace

std::optional<Color> ParseMarkupColor(std::string_view text)
{
    if (text == "Black")
        return Colors::Black;
    if (text == "White")
        return Colors::White;
    if (text == "Red")
        return Colors::Red;
    if (text == "Transparent")
        return Colors::Transparent;
    if (text.size() != 7 && text.size() != 9)
        return std::nullopt;
    if (text[0] != '#')
        return std::nullopt;
    text.remove_prefix(1);
    std::uint8_t bytes[4] = {255, 0, 0, 0};
    const std::size_t count = text.size() / 2;
    for (std::size_t i = 0; i < count; ++i) {
        auto byte = HexByte(text.substr(2 * i, 2));
        if (!byte)
            return std::nullopt;
        // Six digits give count 3, so the pairs land in bytes 1 to 3 and alpha keeps its 255;
        // eight give count 4 and start at alpha.
        bytes[4 - count + i] = *byte;
    }
    return Color{bytes[0], bytes[1], bytes[2], bytes[3]};
}

} // namespace Platform::Xaml
