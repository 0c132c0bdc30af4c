// The local-machine registry values that the machine's hardware stands behind:
// the video class keys with their matching ids, the monitors' device instances
// with driver key and EDID, and the BIOS board product; beside them what the
// operating system and the programs' installer leave there. Whoever starts the
// machine writes them into the registry stand-in (SeedMachineRegistry).
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/machine/SimulatedMachine.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace Simulators {

struct RegistrySeed {
    std::string key;   // under HKEY_LOCAL_MACHINE, e.g. "SYSTEM\CurrentControlSet\Control\Video\{guid}\0000"
    std::string name;  // value name
    // REG_SZ, REG_DWORD, REG_BINARY, REG_MULTI_SZ
    std::variant<std::string, DWORD, std::vector<std::uint8_t>, std::vector<std::string>> value;

    friend bool operator==(const RegistrySeed&, const RegistrySeed&) = default;
};

// For every hardware adapter: Control\Video\<videoKey>\0000 "MatchingDeviceId",
// "DriverDesc"; its display-class driver key Control\Class\<driver key> with
// "DriverDesc" and, when the machine gives them, "Ver", "ReleaseVersion",
// "DriverDate" and "Settings" "InstalledDisplayDrivers"; for every monitor: Enum\DISPLAY\<hardware id>\<instance>
// "Driver" and, when it has one, its "Device Parameters" "EDID"; HARDWARE\DESCRIPTION\System\BIOS
// "BaseBoardProduct" when the machine has a board product.
std::vector<RegistrySeed> MachineRegistrySeeds(const Platform::SimulatedMachine& machine);

// The operating system's version under "SOFTWARE\Microsoft\Windows NT\CurrentVersion":
// "CurrentMajorVersionNumber" 10, "CurrentMinorVersionNumber" 0, "CurrentBuild"
// "19045" and "UBR" 1, the version the platform reports as its device family's.
std::vector<RegistrySeed> OperatingSystemVersionSeeds();

// What the programs' installer writes: Vistrel's application key
// "SOFTWARE\Lumira\Norvik Vistrel" with "Version" and "BUILD_INFO", the
// project's version and build (Platform/core/ProjectVersion.h).
std::vector<RegistrySeed> InstalledProgramSeeds();

// Writes every seed of the machine, the operating system's version and the
// installed programs under HKEY_LOCAL_MACHINE; false when one cannot be written.
bool SeedMachineRegistry(const Platform::SimulatedMachine& machine);

} // namespace Simulators
