// The product's GDI gamma plug-in: a reset gives colour preset 1, which is
// shown with neutral gains (as preset 2), and on the maker's supported
// platforms the ramp's brightness offset makes up for the preset's levels.
#pragma once

#include "Vistrel/color/plugins/GDI_Plugin.h"

namespace Lumira {

class GDIPlugin_Zentu : public GDI_Plugin {
public:
    static constexpr std::int32_t ResetPreset = 1;

    explicit GDIPlugin_Zentu(IProduct* owner);


    void Reset(std::uint32_t display) override;
    bool SetVcp(std::uint32_t display, std::int32_t code, std::int32_t value) override;
    [[nodiscard]] bool ApplySettings(std::uint32_t key, GdiSettings settings, bool save) override;

protected:
    bool PostApply(std::uint32_t key, const GdiSettings& settings, bool save) override;
};

} // namespace Lumira
