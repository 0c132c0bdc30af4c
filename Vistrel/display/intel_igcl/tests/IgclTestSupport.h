// A machine of two Intel adapters for the control-library drivers: the first
// with a DDC/CI monitor and a second one, the second adapter with one monitor;
// every output's pipeline is 1D LUT, matrix with offsets, 1D LUT, 3x3, 3D LUT
// of 17. The library is installed and the SDK log written to a file.
#pragma once

#include "Vistrel/display/tests/DisplayTestSupport.h"

#include "Platform/core/Environment.h"
#include "Platform/core/Text.h"
#include "Platform/registry/Registry.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/vendor/igcl/IgclLibrary.h"
#include "Simulators/machine/MachineBuilders.h"
#include "Simulators/machine/RegistrySeeds.h"
#include "Vistrel/display/intel_igcl/IntelControlDriver.h"
#include "Vistrel/display/intel_igcl/IntelIGCLDisplay.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace DisplayTesting {

inline std::vector<Platform::MachinePipelineBlock> RunPipeline(std::uint32_t lutSamples = 1024, std::uint32_t side = 17)
{
    return {{1, lutSamples}, {4, 0}, {1, lutSamples}, {3, 0}, {2, side}};
}

class IgclTest : public DisplaySdkTest {
protected:
    void SetUp() override
    {
        DisplaySdkTest::SetUp();
        LogSdkToFile();
        Machine();
        Platform::Igcl::InstallIgclLibrary();
    }
    void TearDown() override
    {
        StopLoggingSdkToFile();
        DisplaySdkTest::TearDown();
    }

    // Changes the machine before it is served (and its registry seeded).
    void Machine(const std::function<void(Platform::SimulatedMachine&)>& change = {})
    {
        Platform::SimulatedMachine machine;
        machine.cpuBrand = "Intel(R) Core(TM) i7-12700H";
        auto& first = Simulators::AddAdapter(
            machine, Simulators::MakeAdapter("igpu", "Intel(R) Iris(R) Xe Graphics", 0x8086, 0x9A49, 0x22D81E2B));
        auto panel = Simulators::MakeMonitor("panel", "NVK", 0x4E21, "Panel");
        panel.ddc = Platform::MakeSpeakingDdc("Panel");
        panel.ddc.readMs = 30; // answers within the probe's 40 ms
        auto output1 = Simulators::MakeOutput(1, RECT{0, 0, 1920, 1080}, panel);
        output1.primary = true;
        auto output2 = Simulators::MakeOutput(2, RECT{1920, 0, 3840, 1080}, Simulators::MakeMonitor("side", "ABC", 0x1234, "Side"));
        first.outputs = {output1, output2};
        auto& second = Simulators::AddAdapter(
            machine, Simulators::MakeAdapter("igpu2", "Intel(R) Arc(TM) A370M Graphics", 0x8086, 0x5693, 0x22D81E2B));
        second.outputs = {Simulators::MakeOutput(3, RECT{3840, 0, 5760, 1080}, Simulators::MakeMonitor("far", "FAR", 0x0042, "Far"))};
        for (auto& adapter : machine.adapters) {
            adapter.driverVersion = "31.0.101.4255";
            for (auto& output : adapter.outputs) {
                output.colorPipeline = RunPipeline();
            }
        }
        if (change) {
            change(machine);
        }
        ASSERT_TRUE(Platform::SetCurrentMachine(machine));
        ASSERT_TRUE(Simulators::SeedMachineRegistry(machine));
        SetIntelDriverVersion("31.0.101.4255");
    }

    // The primary adapter's driver version, as the driver selection reads it.


    // The displays of the display system, by display id.
    std::map<DWORD, CDisplay*> Displays()
    {
        std::map<DWORD, CDisplay*> found;
        for (auto& [key, display] : system_->DisplayMapCopy()) {
            found[display->GetDisplayId()] = display.get();
        }
        return found;
    }

    static std::vector<Platform::Igcl::IgclCall> CallsOf(const std::string& entry)
    {
        std::vector<Platform::Igcl::IgclCall> calls;
        for (auto& call : Platform::Igcl::IgclCallLog()) {
            if (call.entry == entry) {
                calls.push_back(call);
            }
        }
        return calls;
    }
};

} // namespace DisplayTesting
