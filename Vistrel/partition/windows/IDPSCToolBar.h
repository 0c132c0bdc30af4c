// The snap toolbar as the customisation interface lays it out: its buttons'
// rectangles (toolbar pixels) and its tooltips.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>

namespace Lumira {

class IDPSCToolBar {
public:
    virtual ~IDPSCToolBar() = default;

    virtual void SetButtonRect(std::uint32_t button, const RECT& rect) = 0;
    // Rebuilds the tooltips over the buttons' current rectangles.
    virtual void SetTooltips(bool enable) = 0;
};

} // namespace Lumira
