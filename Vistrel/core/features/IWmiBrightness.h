// The panel brightness through WMI (PluginIds::WmiBrightness).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Lumira {

class IWmiBrightness {
public:
    virtual ~IWmiBrightness() = default;

    // Queued; always true.
    virtual bool SetBrightness(std::int32_t level) = 0;
    virtual std::int32_t GetBrightness() = 0;
    // The panel answers for its brightness.
    virtual bool IsSupported() = 0;
    // Appends the panel's levels and answers how many.
    virtual std::int32_t GetLevels(std::vector<std::int32_t>& levels) = 0;
    // "InstanceName" of the monitor brightness object; empty before the first query.
    virtual std::string GetInstanceName() = 0;
    virtual std::int32_t LevelToPercent(std::int32_t level) = 0;
    virtual std::int32_t PercentToLevel(std::int32_t percent) = 0;
};

} // namespace Lumira
