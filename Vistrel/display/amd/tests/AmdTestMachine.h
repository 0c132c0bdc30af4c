// The fixture of the AMD driver tests: a display system over a machine of
// AMD GPUs whose monitors speak DDC/CI, with the simulated display library.
#pragma once

#include "Platform/core/DebugOutput.h"
#include "Platform/core/Environment.h"
#include "Platform/display/DdcCiBus.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/modules/Kernel32Module.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/vendor/adl/AdlLibrary.h"
#include "Simulators/machine/MachineBuilders.h"
#include "Simulators/machine/RegistrySeeds.h"
#include "Vistrel/display/Caching.h"
#include "Vistrel/display/DisplaySystem.h"
#include "Vistrel/display/SdkDebugLog.h"
#include "Vistrel/display/VistaDDC.h"
#include "Vistrel/display/tests/DisplayTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace AmdTesting {

// A test builds its machine with Machine, makes it current with Use, runs driver code, then checks
// the outcome with Calls and Logged; SetUp itself installs no machine.
class AmdDriverTest : public DisplayTesting::DisplaySdkTest {
protected:
    void SetUp() override
    {
        DisplaySdkTest::SetUp();
        DisplayTesting::LogSdkToFile();
        Platform::InstallKernel32Module();
        Platform::InstallAdlModule();
    }
    void TearDown() override
    {
        DisplaySdkTest::TearDown();
        // Stopped after the base tear-down, so the log file is still in place while that runs.
        DisplayTesting::StopLoggingSdkToFile();
    }

    // GPUs in order, each with one source per entry holding that many monitors.
    static Platform::SimulatedMachine Machine(const std::vector<std::vector<int>>& monitorsPerSource)
    {
        Platform::SimulatedMachine machine;
        // Both counters run on across GPUs, so no number repeats. {{1, 0}, {2}} gives amd0 display
        // 1 with m1 and an empty display 2, and amd1 display 3 with m2 and m3.
        int display = 1;
        int product = 1;
        for (std::size_t g = 0; g < monitorsPerSource.size(); ++g) {
            auto& gpu = Simulators::AddAdapter(
                machine, Simulators::MakeAdapter("amd" + std::to_string(g), "AMD Radeon", 0x1002, 0x73DF, 0));
            for (int monitors : monitorsPerSource[g]) {
                auto output = Simulators::MakeOutput(display, RECT{0, 0, 1920, 1080}, std::nullopt);
                // A source without monitors still takes a display number but stays off the
                // desktop.
                output.attachedToDesktop = monitors > 0;
                for (int m = 0; m < monitors; ++m) {
                    auto monitor = Simulators::MakeMonitor("m" + std::to_string(product), "NVK",
                                                           static_cast<std::uint16_t>(0x7000 + product), "Q27");
                    ++product;
                    monitor.ddc = Platform::MakeSpeakingDdc("Q27");
                    output.monitors.push_back(monitor);
                }
                gpu.outputs.push_back(output);
                ++display;
            }
        }
        return machine;
    }

    static void Use(const Platform::SimulatedMachine& machine)
    {
        // A failed ASSERT leaves only this helper, before the registry is seeded; the calling test
        // carries on unless it checks for the failure itself.
        ASSERT_TRUE(Platform::SetCurrentMachine(machine));
        Simulators::SeedMachineRegistry(machine);
    }

    // Copies the matching calls in log order, so later calls do not show up in a result already
    // taken. The entry name must match exactly.
    static std::vector<Platform::AdlCall> Calls(const std::string& entry)
    {
        std::vector<Platform::AdlCall> found;
        for (auto& call : Platform::AdlCallLog()) {
            if (call.entry == entry) {
                found.push_back(call);
            }
        }
        return found;
    }

    // The text must lie within one captured line; the match is case-sensitive.
    static bool Logged(const Platform::DebugCapture& capture, const std::string& text)
    {
        const auto lines = capture.Lines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

};

} // namespace AmdTesting
