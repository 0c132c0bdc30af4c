// The 16-bit value fields of IOsd's answers: control-code values are 32-bit
// inside the plug-ins and are clamped, never wrapped, on the way out.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Lumira::OsdValueFields {

inline std::uint16_t ToField(std::int32_t value)
{
    return static_cast<std::uint16_t>(std::clamp<std::int32_t>(value, 0, std::numeric_limits<std::uint16_t>::max()));
}

// Fills the three outputs and gives `answer` back.
inline bool Answer(bool answer, std::int32_t minimum, std::int32_t maximum, std::int32_t current,
                   std::uint16_t& outMinimum, std::uint16_t& outMaximum, std::uint16_t& outCurrent)
{
    outMinimum = ToField(minimum);
    outMaximum = ToField(maximum);
    outCurrent = ToField(current);
    return answer;
}

} // namespace Lumira::OsdValueFields
