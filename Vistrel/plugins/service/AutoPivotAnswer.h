// What the display service answers to the automatic-rotation query (session
// request 1001, sub-request 3): its orientation bits and a value.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Lumira {

struct AutoPivotAnswer {
    std::uint32_t bits = 0;
    std::int32_t value = 0;

    // Whether any of the four orientations is offered; higher bits mean nothing.
    bool Supported() const { return (bits & 0xFu) != 0; }
    // 0, 90, 180 and 270 for bits 0 to 3 that are set, in that order.
    std::vector<std::int32_t> Angles() const;
};

// Nothing for a record that is not a whole session record.
std::optional<AutoPivotAnswer> ReadAutoPivotAnswer(std::span<const std::uint8_t> record);

} // namespace Lumira
