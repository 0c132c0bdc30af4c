// The WMI classes the machine's hardware stands behind, in wmi.json: the
// board product ("root\CIMV2" Win32_BaseBoard, when the machine names one)
// and, for every built-in panel, its brightness ("root\WMI"
// WmiMonitorBrightness with its level table, and WmiMonitorBrightnessMethods),
// which a brightness set through WMI changes in the file. Whoever starts the
// machine writes them (SeedMachineWmi).
#pragma once

#include "Platform/machine/SimulatedMachine.h"

#include <nlohmann/json.hpp>

namespace Simulators {

// The panels' brightness at start, in percent of the level table's top.
inline constexpr int kPanelStartBrightness = 80;

// The panel's WMI instance name: "DISPLAY\<hardware id>\<instance>_0".
std::string PanelWmiInstanceName(const Platform::MachineMonitor& panel);

// wmi.json's document for the machine; null when there is nothing to write.
nlohmann::json MachineWmi(const Platform::SimulatedMachine& machine);

// Writes <state root>/wmi.json (atomically) when the machine has anything for it; false when it cannot.
bool SeedMachineWmi(const Platform::SimulatedMachine& machine);

} // namespace Simulators
