// GDI gamma ramps of the displays.
#pragma once

#include "Vistrel/core/plugins/PlugInBase.h"

namespace Lumira {

class GDIPlugin_Zentu : public PlugInBase {
public:
    static constexpr PluginID Id = PluginIds::GdiGamma;

    explicit GDIPlugin_Zentu(IProduct* owner);

    bool GetName(std::string& name) const override;
};

} // namespace Lumira
