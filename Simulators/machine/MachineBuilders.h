// Small builders for test fixtures: the smallest machine that shows a fault.
#pragma once

#include "Platform/machine/SimulatedMachine.h"

#include <optional>

namespace Simulators {

// A hardware adapter with its PnP ids; its LUID, video key and driver key are left for AddAdapter.
Platform::MachineAdapter MakeAdapter(std::string id, std::string description, std::uint32_t vendorId,
                           std::uint32_t deviceId, std::uint32_t subSysId, std::uint32_t revision = 1);

// A monitor whose EDID is built from the given identity.
Platform::MachineMonitor MakeMonitor(std::string id, std::string pnpId, std::uint16_t productCode, std::string model,
                           int widthPx = 1920, int heightPx = 1080);

// Source "\\.\DISPLAY<number>" with the monitor (none: an unused source, not attached).
Platform::MachineOutput MakeOutput(int displayNumber, RECT desktop, std::optional<Platform::MachineMonitor> monitor);

// Appends the adapter, giving it a LUID, video key and (a hardware adapter) a
// display-class driver key of its own when it has none, and returns it for
// further changes.
Platform::MachineAdapter& AddAdapter(Platform::SimulatedMachine& machine, Platform::MachineAdapter adapter);

// Two monitors side by side on one adapter: {0, 0, 1920, 1080}, the primary,
// and {1920, 0, 3840, 1080}; the desktop tests of other applications' windows stand on it.
Platform::SimulatedMachine MakeTwoMonitorMachine();

// The subsystem id of the product line's own discrete adapter.
inline constexpr std::uint32_t kProductAdapterSubSysId = 0x26011E2B;

// Makes the machine's discrete adapter ("dgpu") the product line's own, as
// the all-in-one models have it; false when the machine has none.
bool GiveProductAdapter(Platform::SimulatedMachine& machine);
// Gives that adapter back the default machine's subsystem id; false when the machine has none.
bool TakeProductAdapter(Platform::SimulatedMachine& machine);

} // namespace Simulators
