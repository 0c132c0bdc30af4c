/*
 * Turns single facts of a monitor's EDID base block into text for display. Block bytes are read
 * through Byte, so a short block gives zeros and no access past its end. FormatEdidItem picks one
 * fact by its item number, while signal type and screen size have functions of their own. Nothing
 * is kept between calls.
 */
#include "Vistrel/ui/viewmodels/EdidItems.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace Lumira {

namespace {

__attribute__((format(printf, 1, 2))) std::string Printf(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    // The text is formatted twice, once to measure and once to write, and the first pass uses up
    // its argument list. The second needs this copy.
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (size > 0) {
        // One byte more for the terminator that vsnprintf writes; the second resize cuts it off.
        text.resize(static_cast<std::size_t>(size) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(size));
    }
    va_end(again);
    return text;
}

unsigned Byte(std::span<const std::uint8_t> edid, std::size_t index)
{
    return index < edid.size() ? edid[index] : 0U;
}

// A 10-bit coordinate: its own byte holds the upper eight bits, `lowByte` the
// lower two at `shift`.
double Coordinate(std::span<const std::uint8_t> edid, std::size_t high, std::size_t lowByte, unsigned shift)
{
    // An upper byte of 163 with low bits 2 gives 163 * 4 + 2 = 654, and 654 / 1024 is shown as
    // 0.639.
    const unsigned value = (Byte(edid, high) << 2) | ((Byte(edid, lowByte) >> shift) & 3U);
    return value / 1024.0;
}

std::string Chromaticity(std::span<const std::uint8_t> edid, const char* format, std::size_t xByte,
                         std::size_t lowByte, unsigned xShift)
{
    // The y byte follows the x byte, and its low bits sit right below those of x, so xShift must
    // be at least 2.
    return Printf(format, Coordinate(edid, xByte, lowByte, xShift), Coordinate(edid, xByte + 1, lowByte, xShift - 2));
}

} // namespace

void FormatEdidItem(std::span<const std::uint8_t> edid, std::int32_t item, std::string& out)
{
    out.clear();
    switch (item) {
    case EdidItem::ManufactureDate:
        // A year byte of 30 gives 2020.
        out = Printf("Week %02u, %04u", Byte(edid, 16), Byte(edid, 17) + 1990U);
        break;
    case EdidItem::Version:
        out = Printf("%1u.%1u", Byte(edid, 18), Byte(edid, 19));
        break;
    case EdidItem::Gamma:
        // A stored 120 gives (120 + 100) / 100 = 2.20.
        out = Printf("%.2f", (Byte(edid, 23) + 100) / 100.0);
        break;
    case EdidItem::Red:
        out = Chromaticity(edid, "Rx %.3f - Ry %.3f", 27, 25, 6);
        break;
    case EdidItem::Green:
        out = Chromaticity(edid, "Gx %.3f - Gy %.3f", 29, 25, 2);
        break;
    case EdidItem::Blue:
        out = Chromaticity(edid, "Bx %.3f - By %.3f", 31, 26, 6);
        break;
    case EdidItem::WhitePoint:
        out = Chromaticity(edid, "Wx %.3f - Wy %.3f", 33, 26, 2);
        break;
    default:
        break;
    }
}

std::string EdidSignalText(std::span<const std::uint8_t> edid)
{
    const unsigned input = Byte(edid, 20);
    if ((input & 0x80U) != 0) {
        return "Digital";
    }
    static constexpr const char* Levels[] = {"0.700,0.300", "0.714,0.286", "1.000,0.400", "0.700,0.000"};
    // The mask keeps the index between 0 and 3, the range of the table.
    return std::string("Analog") + Levels[(input >> 5) & 3U];
}

std::string EdidScreenSizeText(std::span<const std::uint8_t> edid)
{
    const double h = Byte(edid, 21) * 10.0;
    const double v = Byte(edid, 22) * 10.0;
    // 530 mm by 300 mm has a diagonal of about 609 mm; times 0.04, roughly the inches in a
    // millimetre, that is 24.36, cut to 24.
    const int diagonal = static_cast<int>(std::sqrt(h * h + v * v) * 0.04);
    return Printf("%03umm x %03umm (~%d)", static_cast<unsigned>(h), static_cast<unsigned>(v), diagonal);
}

} // namespace Lumira
