// The internal panel's brightness through WMI; unsupported until the WMI road serves it.
#pragma once

#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/features/IWmiBrightness.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lumira {

class WmiBrightnessPlugin : public PlugInBase, public IWmiBrightness {
public:
    static constexpr PluginID Id = 9;

    explicit WmiBrightnessPlugin(IProduct* owner);

    bool GetName(std::string& name) const override;
    // The value is ignored and nothing is kept, so a later GetBrightness still gives 0;
    // IsSupported is what tells that 0 from a dark panel.
    bool SetBrightness(std::int32_t) override { return false; }
    std::int32_t GetBrightness() override { return 0; }
    bool IsSupported() override { return false; }
    bool GetLevels(std::vector<std::int32_t>& levels) override
    {
        // Emptied even though the call fails, so a caller that reuses its vector is not left with
        // levels from elsewhere.
        levels.clear();
        return false;
    }
    std::string GetInstanceName() override { return {}; }
};

} // namespace Lumira
