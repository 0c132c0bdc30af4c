// Small builders for test fixtures: the smallest machine that shows a fault.
#pragma once

#include "Simulators/machine/SimulatedMachine.h"

#include <optional>

namespace Simulators {

// A hardware adapter with its PnP ids; its LUID and video key are left for AddAdapter.
MachineAdapter MakeAdapter(std::string id, std::string description, std::uint32_t vendorId,
                           std::uint32_t deviceId, std::uint32_t subSysId, std::uint32_t revision = 1);

// A monitor whose EDID is built from the given identity.
MachineMonitor MakeMonitor(std::string id, std::string pnpId, std::uint16_t productCode, std::string model,
                           int widthPx = 1920, int heightPx = 1080);

// Source "\\.\DISPLAY<number>" with the monitor (none: an unused source, not attached).
MachineOutput MakeOutput(int displayNumber, RECT desktop, std::optional<MachineMonitor> monitor);

// Rebuilds the monitor's EDID from its fields (after a test changed them).
void RebuildEdid(MachineMonitor& monitor);

// Appends the adapter, giving it a LUID and video key of its own when it has
// none, and returns it for further changes.
MachineAdapter& AddAdapter(SimulatedMachine& machine, MachineAdapter adapter);

} // namespace Simulators
