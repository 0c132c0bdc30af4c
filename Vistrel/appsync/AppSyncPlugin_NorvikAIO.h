// Per-application presets of the all-in-one line.
#pragma once

#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/features/IAppSync.h"

namespace Lumira {

class AppSyncPlugin_NorvikAIO : public PlugInBase, public IAppSync {
public:
    static constexpr PluginID Id = 0;

    explicit AppSyncPlugin_NorvikAIO(IProduct* owner);

    bool GetName(std::string& name) const override;
    bool IsApplying() override { return false; }
};

} // namespace Lumira
