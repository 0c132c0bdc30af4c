// The GDI gamma plug-in's settings of one display, as the gamma ramp builder reads them.
#pragma once

#include <cstdint>

namespace Lumira {

struct GdiGammaSettings {
    double brightness = 0.5;
    double contrast = 0.5;
    double red = 1.0;   // gains, 1.0 = full
    double green = 1.0;
    double blue = 1.0;
    std::int32_t preset = 0;
};

} // namespace Lumira
