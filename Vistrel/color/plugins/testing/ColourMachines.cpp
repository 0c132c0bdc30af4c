/*
 * Sets up the simulated computer and the calibration files that colour tests run against.
 * UseMachine puts one adapter with one primary output around Panel's monitor, makes that machine
 * current, seeds its registry and only then installs the road's vendor library. Separately,
 * WriteProfile turns a colour function into one text table and stores it under each mode name.
 */
#include "Vistrel/color/plugins/testing/ColourMachines.h"

#include "Vistrel/display/ColorProfile3D.h"
#include "Vistrel/display/tests/DisplayTestSupport.h"

#include "Platform/core/Text.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/vendor/cui/CuiExternalFake.h"
#include "Platform/vendor/igcl/IgclLibrary.h"
#include "Platform/vendor/nvapi/NvApiLibrary.h"
#include "Simulators/machine/MachineBuilders.h"
#include "Simulators/machine/RegistrySeeds.h"

#include <cmath>
#include <sstream>

namespace Lumira::ColourTesting {

Platform::MachineMonitor Panel()
{
    auto monitor = Simulators::MakeMonitor("panel", "SDC", 0x416C, "Panel");
    monitor.serialNumber = 12345678;
    // The serial number was changed after the monitor was made, so the EDID has to be built again
    // to match it.
    Platform::RebuildEdid(monitor);
    return monitor;
}

bool UseMachine(Road road)
{
    Platform::SimulatedMachine machine;
    // The common user interface serves Intel processors up to the 11th generation.
    machine.cpuBrand = road == Road::Cui ? "Intel(R) Core(TM) i5-1135G7 CPU" : "";
    const bool nvidia = road == Road::Nvidia;
    auto& adapter = Simulators::AddAdapter(
        machine, nvidia ? Simulators::MakeAdapter("nv", "NVIDIA GeForce", 0x10DE, 0x25A2, 0)
                        : Simulators::MakeAdapter("igpu", "Intel(R) Iris(R) Xe Graphics", 0x8086,
                                                  road == Road::Cui ? 0x0416 : 0x9A49, 0x22D81E2B));
    auto monitor = Panel();
    monitor.ddc = Platform::MakeSpeakingDdc("Panel");
    monitor.ddc.readMs = 0;
    auto output = Simulators::MakeOutput(1, RECT{0, 0, 1920, 1080}, monitor);
    output.primary = true;
    output.colorPipeline = {{1, 1024}, {4, 0}, {1, 1024}, {3, 0}, {2, 17}};
    adapter.driverVersion = "31.0.101.4255";
    adapter.outputs = {output};
    // The registry is seeded only once the machine is current, and a failure of either step
    // returns before a vendor library is installed.
    if (!Platform::SetCurrentMachine(machine) || !Simulators::SeedMachineRegistry(machine)) {
        return false;
    }
    switch (road) {
    case Road::Igcl:
        DisplayTesting::SetIntelDriverVersion("31.0.101.4255");
        Platform::Igcl::InstallIgclLibrary();
        break;
    // This road has the same Intel adapter as Igcl and differs only in that no control library is
    // installed.
    case Road::Gdi: break;
    case Road::Nvidia: Platform::InstallNvApiModule(); break;
    case Road::Cui: Platform::Cui::InstallCuiExternal(); break;
    }
    return true;
}

std::string TableFile(const ColourMap& map)
{
    std::ostringstream text;
    text << "# test table\n0 64 128 192 256 320 384 448 512 576 640 704 768 832 896 960 1023\n";
    for (int r = 0; r < 17; ++r) {
        for (int g = 0; g < 17; ++g) {
            for (int b = 0; b < 17; ++b) {
                const auto out = map(r / 16.0, g / 16.0, b / 16.0);
                // Full scale is 4080 = 255 x 16, so 1.0 is written as 4080, 0.5 as 2040, and an
                // 8-bit level v as v x 16.
                text << std::lround(out[0] * 4080) << ' ' << std::lround(out[1] * 4080) << ' '
                     << std::lround(out[2] * 4080) << '\n';
            }
        }
    }
    return text.str();
}

bool WriteCalibrationFile(const std::string& name, const std::string& content)
{
    const auto path = Platform::MapWindowsPath(CalibrationFolder() + name);
    // The steps run left to right and stop at the first failure: a name that maps to no path
    // creates no folder, and the folder chain exists before the file is written.
    return path && Platform::CreateDirectoryChain(path->parent_path()) && Platform::WriteFileAtomic(*path, content);
}

bool WriteProfile(const ColourMap& map)
{
    const std::string table = TableFile(map);
    for (const auto& name : ColorModeNames()) {
        if (!WriteCalibrationFile(Platform::Utf16ToUtf8(name) + ".3dl", table)) {
            return false;
        }
    }
    // The marker goes last, so a table that could not be written ends the call before the
    // calibration is marked complete.
    return WriteCalibrationFile("calcomplete.done", "");
}

} // namespace Lumira::ColourTesting
