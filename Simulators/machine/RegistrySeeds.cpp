/*
 * Turns a simulated machine into registry values and writes them under HKEY_LOCAL_MACHINE. Three
 * functions only build lists of seeds (key path, value name, typed value), which can be inspected
 * without touching a registry. SeedMachineRegistry joins the lists and writes them in order, and
 * the C++ type held in a seed decides which setter is used.
 */
#include "Simulators/machine/RegistrySeeds.h"

#include "Platform/core/ProjectVersion.h"
#include "Platform/registry/RegistryKey.h"

#include <type_traits>
#include <utility>

namespace Simulators {

std::vector<RegistrySeed> MachineRegistrySeeds(const Platform::SimulatedMachine& machine)
{
    std::vector<RegistrySeed> seeds;
    for (const auto& adapter : machine.adapters) {
        // Skips the adapter's outputs and monitors as well.
        if (adapter.software) {
            continue;
        }
        const std::string video = "SYSTEM\\CurrentControlSet\\Control\\Video\\" + adapter.videoKey + "\\0000";
        seeds.push_back({video, "MatchingDeviceId", adapter.MatchingDeviceId()});
        seeds.push_back({video, "DriverDesc", adapter.description});
        // An adapter with no driver key still has its Video values above, but nothing under Class.
        if (!adapter.DriverKey().empty()) {
            const std::string driver = "SYSTEM\\CurrentControlSet\\Control\\Class\\" + adapter.DriverKey();
            seeds.push_back({driver, "DriverDesc", adapter.description});
            // The pairs hold pointers so that the strings are not copied into the list; they point
            // into `adapter`, which outlives the loop. An empty string leaves its value out rather
            // than writing an empty one.
            for (const auto& [name, value] : {std::pair{"Ver", &adapter.driverVersion},
                                              std::pair{"ReleaseVersion", &adapter.releaseVersion},
                                              std::pair{"DriverDate", &adapter.driverDate}}) {
                if (!value->empty()) {
                    seeds.push_back({driver, name, *value});
                }
            }
            if (!adapter.installedDisplayDrivers.empty()) {
                seeds.push_back({driver + "\\Settings", "InstalledDisplayDrivers", adapter.installedDisplayDrivers});
            }
        }
        for (const auto& output : adapter.outputs) {
            for (const auto& monitor : output.monitors) {
                // Monitors with the same hardware id and instance id share this key, and the
                // values of the later one are written last.
                const std::string instance =
                    "SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\" + monitor.HardwareId() + "\\" + monitor.instanceId;
                seeds.push_back({instance, "Driver", monitor.DriverKey()});
                // Without an EDID the "Device Parameters" key is not seeded at all.
                if (!monitor.edid.empty()) {
                    seeds.push_back({instance + "\\Device Parameters", "EDID", monitor.edid});
                }
            }
        }
    }
    if (machine.baseBoardProduct) {
        seeds.push_back({"HARDWARE\\DESCRIPTION\\System\\BIOS", "BaseBoardProduct", *machine.baseBoardProduct});
    }
    return seeds;
}

std::vector<RegistrySeed> OperatingSystemVersionSeeds()
{
    const std::string key = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    // The types matter: the build is text, the other three are numbers, and each is written as the
    // type it has here.
    return {
        {key, "CurrentMajorVersionNumber", DWORD{10}},
        {key, "CurrentMinorVersionNumber", DWORD{0}},
        {key, "CurrentBuild", std::string("19045")},
        {key, "UBR", DWORD{1}},
    };
}

std::vector<RegistrySeed> InstalledProgramSeeds()
{
    const std::string vistrel = "SOFTWARE\\Lumira\\Norvik Vistrel";
    // The explicit std::string makes the seed hold text of its own, which SetString then writes.
    return {
        {vistrel, "Version", std::string(Platform::ProjectVersion)},
        {vistrel, "BUILD_INFO", std::string(Platform::ProjectBuildInfo)},
    };
}

bool SeedMachineRegistry(const Platform::SimulatedMachine& machine)
{
    bool ok = true;
    auto seeds = MachineRegistrySeeds(machine);
    // The returned list lives as long as the loop, so its seeds can be moved out.
    for (auto& seed : OperatingSystemVersionSeeds())
        seeds.push_back(std::move(seed));
    for (auto& seed : InstalledProgramSeeds())
        seeds.push_back(std::move(seed));
    for (const auto& seed : seeds) {
        auto key = Platform::RegistryKey::Create(HKEY_LOCAL_MACHINE, seed.key);
        // One key that cannot be created makes the result false, but the remaining seeds are still
        // tried.
        if (!key) {
            ok = false;
            continue;
        }
        const bool written = std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                // Chosen at compile time for each type the seed can hold, so each setter is only
                // compiled with a value it accepts.
                if constexpr (std::is_same_v<T, std::string>) {
                    return key->SetString(seed.name, value);
                } else if constexpr (std::is_same_v<T, DWORD>) {
                    return key->SetDword(seed.name, value);
                } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
                    return key->SetMultiString(seed.name, value);
                } else {
                    // Whatever is not text, a number or a list of texts lands here. A type added
                    // to the seed's variant needs its own branch unless SetBinary takes it.
                    return key->SetBinary(seed.name, value);
                }
            },
            seed.value);
        // The write has already happened, so an earlier failure does not skip it.
        ok = ok && written;
    }
    return ok;
}

} // namespace Simulators
