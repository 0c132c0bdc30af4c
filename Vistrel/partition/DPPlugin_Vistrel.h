// Desktop partitioning.
#pragma once

#include "Vistrel/core/features/IDesktopPartition.h"
#include "Vistrel/core/plugins/PlugInBase.h"

namespace Lumira {

class DPPlugin_Vistrel : public PlugInBase, public IDesktopPartition {
public:
    static constexpr PluginID Id = PluginIds::Partition;

    explicit DPPlugin_Vistrel(IProduct* owner);

    bool GetName(std::string& name) const override;
    // A holder until the plug-in is built: every operation below does nothing.
    bool IsImplemented() const override { return false; }
    std::int32_t GetLayoutType(std::uint32_t) override { return -1; }
    void SetLayoutType(std::uint32_t, std::int32_t) override {}
    void ShowGrids(std::uint32_t) override {}
    bool IsEnabled() override { return false; }
    void SetEnabled(bool) override {}
};

} // namespace Lumira
