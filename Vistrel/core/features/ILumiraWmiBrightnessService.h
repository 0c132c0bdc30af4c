// The panel brightness through the display service (PluginIds::DisplayService), for a
// process that cannot reach WMI itself.
#pragma once

#include <cstdint>
#include <vector>

namespace Lumira {

class ILumiraWmiBrightnessService {
public:
    virtual ~ILumiraWmiBrightnessService() = default;

    virtual bool IsSupported(bool& supported) = 0;
    virtual bool GetBrightness(std::int32_t& brightness) = 0;
    virtual bool SetBrightness(std::int32_t value) = 0;
    virtual bool GetLevels(std::vector<std::int32_t>& levels) = 0;
};

} // namespace Lumira
