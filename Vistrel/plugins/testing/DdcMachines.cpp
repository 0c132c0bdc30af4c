/*
 * Builds the simulated machine the DDC tests run on and reads back what its monitors hold.
 * DdcMachine puts two or three 1920x1080 outputs side by side on one adapter, each with a monitor
 * from DdcMonitor. MonitorControl looks at the current machine, so a built one has to be made
 * current first.
 */
#include "Vistrel/plugins/testing/DdcMachines.h"

#include "Platform/machine/CurrentMachine.h"
#include "Simulators/machine/MachineBuilders.h"

namespace Lumira::Testing {

Platform::MachineMonitor DdcMonitor(std::string id, std::uint16_t product, std::string driverIndex, bool speaks)
{
    auto monitor = Simulators::MakeMonitor(id, "NVK", product, "Monitor " + id);
    monitor.driverIndex = std::move(driverIndex);
    monitor.serialNumber = product;
    if (speaks) {
        monitor.ddc = Platform::MakeSpeakingDdc("Monitor " + id);
    }
    return monitor;
}

Platform::SimulatedMachine DdcMachine(bool silentThird)
{
    Platform::SimulatedMachine machine;
    auto& adapter = Simulators::AddAdapter(machine, Simulators::MakeAdapter("gpu", "Graphics", 0x10DE, 0x2206, 0));
    auto first = Simulators::MakeOutput(1, RECT{0, 0, 1920, 1080}, DdcMonitor("a", 0x0A0A, "0001", true));
    // Set before the push_back, which copies: a later change to `first` would not reach the
    // machine.
    first.primary = true;
    adapter.outputs.push_back(first);
    adapter.outputs.push_back(Simulators::MakeOutput(2, RECT{1920, 0, 3840, 1080}, DdcMonitor("b", 0x0B0B, "0002", true)));
    if (silentThird) {
        adapter.outputs.push_back(
            Simulators::MakeOutput(3, RECT{3840, 0, 5760, 1080}, DdcMonitor("c", 0x0C0C, "0003", false)));
    }
    return machine;
}

Platform::MachineVcpControl MonitorControl(std::size_t output, std::uint8_t code)
{
    const auto machine = Platform::CurrentMachine();
    // A zero-based output the machine lacks throws from at(), while an unknown code gives a
    // default control.
    const auto* control = machine->adapters.at(0).outputs.at(output).monitors.at(0).ddc.FindControl(code);
    return control != nullptr ? *control : Platform::MachineVcpControl{};
}

} // namespace Lumira::Testing
