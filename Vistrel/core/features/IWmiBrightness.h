// The panel brightness through WMI (plug-in 9).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Lumira {

class IWmiBrightness {
public:
    virtual ~IWmiBrightness() = default;

    virtual bool SetBrightness(std::int32_t level) = 0;
    virtual std::int32_t GetBrightness() = 0;
    virtual bool IsSupported() = 0;
    virtual bool GetLevels(std::vector<std::int32_t>& levels) = 0;
    // "InstanceName" of the monitor brightness object; empty before the first query.
    virtual std::string GetInstanceName() = 0;
};

} // namespace Lumira
