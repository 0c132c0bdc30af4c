// The displays plug-in of the all-in-one line (plug-in 3): the displays
// manager, which on start also finds and records the built-in panel.
#pragma once

#include "Vistrel/plugins/DisplaysManager.h"

namespace Lumira {

class DisplaysManager_NorvikAIO : public DisplaysManager {
public:
    explicit DisplaysManager_NorvikAIO(IProduct* owner) : DisplaysManager(owner) {}

    bool GetName(std::string& name) const override;
    std::int32_t SetReady() override;
};

} // namespace Lumira
