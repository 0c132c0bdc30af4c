// Desktop partitioning.
#pragma once

#include "Vistrel/core/plugins/PlugInBase.h"

namespace Lumira {

class DPPlugin_Vistrel : public PlugInBase {
public:
    static constexpr PluginID Id = 1;

    explicit DPPlugin_Vistrel(IProduct* owner);

    bool GetName(std::string& name) const override;
};

} // namespace Lumira
