// GDI gamma ramps of the displays.
#pragma once

#include "Vistrel/core/features/IGdi.h"
#include "Vistrel/core/plugins/PlugInBase.h"

namespace Lumira {

class GDIPlugin_Zentu : public PlugInBase, public IGdi {
public:
    static constexpr PluginID Id = PluginIds::GdiGamma;

    explicit GDIPlugin_Zentu(IProduct* owner);

    bool GetName(std::string& name) const override;

    // A holder until the emulation is built: no display has settings yet.
    void Reset(std::uint32_t) override {}
    bool GetVcp(std::uint32_t, std::int32_t, std::int32_t&, std::int32_t&, std::int32_t&) override { return false; }
    bool SetVcp(std::uint32_t, std::int32_t, std::int32_t) override { return false; }
    bool GetSupportedValues(std::uint32_t, std::int32_t, std::vector<std::int32_t>&) override { return false; }
    bool SetRampTable(std::uint32_t, const std::uint16_t*, std::size_t) override { return false; }
    bool Reapply(std::uint32_t) override { return false; }
};

} // namespace Lumira
