// Machines of the topology tests: one adapter whose DISPLAY3 is a free source,
// and a displays plug-in that turns them through the real topology.
#pragma once

#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/plugins/displays/DisplayTopologyCache.h"
#include "Vistrel/plugins/testing/MachineDisplays.h"

#include "Platform/machine/CurrentMachine.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

namespace Lumira::Testing {

inline Platform::MachineMonitor TopologyMonitor(std::string id, std::uint16_t product, int width, int height,
                                                std::string driverIndex)
{
    auto monitor = Simulators::MakeMonitor(std::move(id), "NVK", product, "Monitor", width, height);
    monitor.driverIndex = std::move(driverIndex);
    return monitor;
}

// A (0x10001) on DISPLAY1 at (0, 0), primary; B (0x10002) on DISPLAY2 to its
// right; with `clone`, C (0x20001) shows DISPLAY1 beside A.
inline void UseTopologyMachine(bool clone = false, std::uint16_t cloneProduct = 0x0C0C)
{
    Platform::SimulatedMachine machine;
    auto& adapter = Simulators::AddAdapter(machine, Simulators::MakeAdapter("gpu", "Graphics", 0x10DE, 0x2206, 0));
    auto first = Simulators::MakeOutput(1, RECT{0, 0, 1920, 1080}, TopologyMonitor("a", 0x0A0A, 1920, 1080, "0001"));
    first.primary = true;
    if (clone) {
        first.monitors.push_back(TopologyMonitor("c", cloneProduct, 1920, 1080, "0003"));
    }
    adapter.outputs.push_back(first);
    adapter.outputs.push_back(
        Simulators::MakeOutput(2, RECT{1920, 0, 4480, 1440}, TopologyMonitor("b", 0x0B0B, 2560, 1440, "0002")));
    adapter.outputs.push_back(Simulators::MakeOutput(3, RECT{}, std::nullopt));
    ASSERT_TRUE(Platform::SetCurrentMachine(machine));
}

// The machine's displays with the displays plug-in's topology over them.
class TopologyDisplays : public PlugInBase, public MachineDisplays, public DisplayTopologyCache {
public:
    explicit TopologyDisplays(IProduct* owner)
        : PlugInBase(owner, PluginIds::Displays), DisplayTopologyCache(*this, *this)
    {
    }
};

} // namespace Lumira::Testing
