// The colour-mode plug-in (PluginIds::ColorModes): named colour modes of a
// display, applied on the plug-in's worker through the graphics-card colour
// plug-in. A display is named as the displays plug-in names it; 0 means its
// current display.
#pragma once

#include <cstdint>
#include <string>

namespace Lumira {

class IColorControl3dLutOnly {
public:
    virtual ~IColorControl3dLutOnly() = default;

    // Ready and the graphics-card colour plug-in is there.
    virtual bool IsAvailable() = 0;
    // Queues the mode (names compared exactly: "off", "Default", "Native",
    // "reset3DLut" or a mode of the display's profile); the mode is stored for
    // the display and announced as "mode_changed". Dropped while not ready.
    virtual void SetColorMode(std::uint32_t display, const std::string& mode) = 0;
    // Whether the three-dimensional colour modes may be offered: the current display takes them.
    virtual bool Is3DLutSupported() = 0;
};

} // namespace Lumira
