// The master volume on other computers.
#pragma once

#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/features/IMasterVolume.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lumira {

class VolumePlugin : public PlugInBase, public IMasterVolume {
public:
    static constexpr PluginID Id = 12;

    explicit VolumePlugin(IProduct* owner);

    bool GetName(std::string& name) const override;
    // These four members are fixed answers with no state behind them. A setter's false is the
    // refusal; a getter's 0 carries no such sign and reads like a real volume of 0 or an unmuted
    // state.
    bool SetMasterVolume(std::int32_t) override { return false; }
    std::int32_t GetMasterVolume() override { return 0; }
    bool SetMute(bool) override { return false; }
    std::int32_t GetMute() override { return 0; }
};

} // namespace Lumira
