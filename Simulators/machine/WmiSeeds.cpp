/*
 * Turns the machine's board product and internal panels into one JSON document and stores it as
 * wmi.json under the state root. MachineWmi only computes the document, so it can be examined
 * without touching a file, and SeedMachineWmi writes what it returns. The document nests
 * namespace, then class, then an array of rows.
 */
#include "Simulators/machine/WmiSeeds.h"

#include "Platform/core/StateRoot.h"
#include "Platform/files/FileSystem.h"

namespace Simulators {

std::string PanelWmiInstanceName(const Platform::MachineMonitor& panel)
{
    return "DISPLAY\\" + panel.HardwareId() + "\\" + panel.instanceId + "_0";
}

nlohmann::json MachineWmi(const Platform::SimulatedMachine& machine)
{
    // Stays null until the first subscript turns it into an object, so a machine with neither a
    // board product nor an internal panel returns null.
    nlohmann::json wmi;
    if (machine.baseBoardProduct) {
        wmi["namespaces"]["root\\CIMV2"]["Win32_BaseBoard"] =
            nlohmann::json::array({{{"Product", *machine.baseBoardProduct}, {"Manufacturer", "Norvik"}}});
    }
    // Eleven levels, 0 to 100 in steps of ten, as many laptop panels report them.
    nlohmann::json levels = nlohmann::json::array();
    for (int level = 0; level <= 100; level += 10) {
        levels.push_back(level);
    }
    nlohmann::json panels = nlohmann::json::array();
    nlohmann::json methods = nlohmann::json::array();
    for (const auto& adapter : machine.adapters) {
        for (const auto& output : adapter.outputs) {
            for (const auto& monitor : output.monitors) {
                if (!monitor.internal) {
                    continue;
                }
                // Both rows carry the same name, which is what pairs a panel's brightness with its
                // methods.
                const std::string name = PanelWmiInstanceName(monitor);
                panels.push_back({{"InstanceName", name},
                                  {"Active", monitor.active},
                                  {"CurrentBrightness", kPanelStartBrightness},
                                  {"Level", levels}});
                methods.push_back({{"InstanceName", name}, {"Active", monitor.active}});
            }
        }
    }
    if (!panels.empty()) {
        wmi["namespaces"]["root\\WMI"]["WmiMonitorBrightness"] = std::move(panels);
        wmi["namespaces"]["root\\WMI"]["WmiMonitorBrightnessMethods"] = std::move(methods);
    }
    return wmi;
}

bool SeedMachineWmi(const Platform::SimulatedMachine& machine)
{
    const nlohmann::json wmi = MachineWmi(machine);
    // Null counts as success and leaves a wmi.json from an earlier start untouched.
    return wmi.is_null() || Platform::WriteFileAtomic(Platform::StateRoot() / "wmi.json", wmi.dump(2));
}

} // namespace Simulators
