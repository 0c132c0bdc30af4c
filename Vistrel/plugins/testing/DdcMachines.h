// Machines of the DDC tests: monitors that speak DDC/CI on DISPLAY1 (0x10001)
// and DISPLAY2 (0x10002), a silent one on DISPLAY3 (0x10003) when asked for.
#pragma once

#include "Platform/machine/SimulatedMachine.h"

#include <string>

namespace Lumira::Testing {

Platform::MachineMonitor DdcMonitor(std::string id, std::uint16_t product, std::string driverIndex, bool speaks);

Platform::SimulatedMachine DdcMachine(bool silentThird = false);

// The control of a monitor of the current machine.
Platform::MachineVcpControl MonitorControl(std::size_t output, std::uint8_t code);

} // namespace Lumira::Testing
