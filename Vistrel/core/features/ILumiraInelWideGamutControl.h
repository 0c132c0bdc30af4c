// The panel's wide gamut through the display service (PluginIds::DisplayService).
#pragma once

namespace Lumira {

class ILumiraInelWideGamutControl {
public:
    virtual ~ILumiraInelWideGamutControl() = default;

    // False also when the service did not answer.
    virtual bool IsEnabled() = 0;
    virtual bool Enable() = 0;
    virtual bool Disable() = 0;
};

} // namespace Lumira
