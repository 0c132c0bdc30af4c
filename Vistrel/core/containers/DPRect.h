// One cell of a layout as fractions (0 to 1) of a display's work area; right
// and bottom are edges, not sizes. A layout is an ordered list of them.
#pragma once

#include <vector>

namespace Lumira {

struct DPRect {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    friend bool operator==(const DPRect&, const DPRect&) = default;
};

using DPRects = std::vector<DPRect>;

} // namespace Lumira
