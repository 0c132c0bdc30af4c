// Monitor menu synchronisation on other computers; input switching is its own.
#pragma once

#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/features/IOsd.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lumira {

class OSDPlugin : public PlugInBase, public IOsd {
public:
    // VistrelServicePlugin.cpp looks this plug-in up by the literal number 11, so the two must
    // change together.
    static constexpr PluginID Id = 11;

    explicit OSDPlugin(IProduct* owner);

    bool GetName(std::string& name) const override;
    // On false the service's GetVcp answers 0, and its SetVcp passes a percentage on unscaled to
    // SetValue, which refuses it as well.
    bool QueryValue(std::uint32_t, std::uint8_t, std::uint16_t&, std::uint16_t&, std::uint16_t&) override { return false; }
    bool SetValue(std::uint32_t, std::uint8_t, std::uint16_t) override { return false; }
    bool SwitchToComputerInput(std::uint32_t) override { return false; }
    bool SwitchToExternalInput(std::uint32_t) override { return false; }
};

} // namespace Lumira
