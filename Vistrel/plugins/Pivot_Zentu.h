// Rotation on other computers.
#pragma once

#include "Vistrel/core/plugins/PlugInBase.h"

namespace Lumira {

class Pivot_Zentu : public PlugInBase {
public:
    static constexpr PluginID Id = 8;

    explicit Pivot_Zentu(IProduct* owner);

    bool GetName(std::string& name) const override;
};

} // namespace Lumira
