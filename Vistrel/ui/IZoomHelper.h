// What a page's presenter does to keep the page's zoom and its window's size
// in step with the monitor's DPI and the user's zoom.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>

namespace Lumira {

class IZoomHelper {
public:
    virtual ~IZoomHelper() = default;

    // A nonzero percent becomes the monitor's; the DPI percent applied.
    virtual std::int32_t SetDpiZoom(std::int32_t dpiPercent) = 0;
    virtual std::uint32_t GetDpi() = 0;
    // Positions the window with the size scaled to the zoom in force.
    virtual bool SetWindowPos(HWND insertAfter, std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height, UINT flags) = 0;
    // A logical client size into the window size for the zoom in force.
    virtual bool ScaleSize(std::int32_t& width, std::int32_t& height) = 0;
    virtual void OnDpiChanged() = 0;
    virtual std::int32_t GetZoom() = 0;
    virtual std::int32_t SetZoom(std::int32_t percent) = 0;
    virtual void GetScale(double& x, double& y) = 0;
};

} // namespace Lumira
