// Vistrel's own pipe server.
#pragma once

#include "Vistrel/core/plugins/PlugInBase.h"

namespace Lumira {

class VistrelServicePlugin : public PlugInBase {
public:
    static constexpr PluginID Id = 42;

    explicit VistrelServicePlugin(IProduct* owner);

    bool GetName(std::string& name) const override;
};

} // namespace Lumira
