// The snap toolbar's process-wide size, button height and button top margin:
// 214 x 40 until a product line's layout sets them; the test fixture's reset
// puts them back.
#pragma once

#include <cstdint>

namespace Lumira {

struct DPSCToolBarMetrics {
    static constexpr std::int32_t DefaultWidth = 214;
    static constexpr std::int32_t DefaultHeight = 40;

    std::int32_t width = DefaultWidth;
    std::int32_t height = DefaultHeight;
    std::int32_t buttonHeight = 0;
    std::int32_t buttonTopMargin = 0;

    static DPSCToolBarMetrics Get();
    static void Set(const DPSCToolBarMetrics& metrics);
};

} // namespace Lumira
