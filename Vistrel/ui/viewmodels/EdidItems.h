// Texts of an EDID 1.x base block as the display information page shows them.
// The block comes from the monitor: bytes missing from a short block read as 0.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace Lumira {

inline constexpr std::size_t EdidBaseBlockSize = 128;

namespace EdidItem {
inline constexpr std::int32_t ManufactureDate = 120;
inline constexpr std::int32_t Version = 121;
inline constexpr std::int32_t Gamma = 125;
inline constexpr std::int32_t Red = 126;
inline constexpr std::int32_t Green = 127;
inline constexpr std::int32_t Blue = 128;
inline constexpr std::int32_t WhitePoint = 129;
} // namespace EdidItem

// The item's text; empty for an unknown item.
void FormatEdidItem(std::span<const std::uint8_t> edid, std::int32_t item, std::string& out);
// "Digital", or "Analog" and the signal level of bits 6-5 of byte 20.
std::string EdidSignalText(std::span<const std::uint8_t> edid);
// "%03umm x %03umm (~%d)": bytes 21, 22 in millimetres and the diagonal in inches.
std::string EdidScreenSizeText(std::span<const std::uint8_t> edid);

} // namespace Lumira
