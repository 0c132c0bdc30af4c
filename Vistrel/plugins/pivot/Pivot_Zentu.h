// Rotation on other computers: the pivot plug-in under the product's id 8; the
// display service's rotation events come with its own start-up.
#pragma once

#include "Vistrel/plugins/pivot/PivotPlugin.h"

namespace Lumira {

class Pivot_Zentu : public PivotPlugin {
public:
    explicit Pivot_Zentu(IProduct* owner);

    bool GetName(std::string& name) const override;
};

} // namespace Lumira
