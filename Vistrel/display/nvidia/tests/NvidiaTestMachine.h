// The fixture of the NVIDIA driver tests: a display system over a machine of
// NVIDIA GPUs whose monitors speak DDC/CI, with the simulated NVAPI library.
#pragma once

#include "Platform/core/DebugOutput.h"
#include "Platform/core/Environment.h"
#include "Platform/display/DdcCiBus.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/vendor/nvapi/NvApiLibrary.h"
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

namespace NvidiaTesting {

// Base of the NVIDIA test suites. SetUp puts the simulated NVAPI in place, after which a test
// describes its GPUs with Machine, loads the driver, and inspects the outcome with Calls and
// Logged.
class NvidiaDriverTest : public DisplayTesting::DisplaySdkTest {
protected:
    void SetUp() override
    {
        DisplaySdkTest::SetUp();
        Platform::InstallNvApiModule();
    }

    // GPUs in order, each with monitors on the given connectors.
    static void Machine(const std::vector<std::vector<int>>& connectorsPerGpu)
    {
        Platform::SimulatedMachine machine;
        // Counts on across GPUs so that names and product codes stay distinct: {{0, 3}, {5}} gives
        // m1 and m2 on the first GPU and m3 on the second, with codes 0x6A01 to 0x6A03.
        int display = 1;
        for (std::size_t g = 0; g < connectorsPerGpu.size(); ++g) {
            auto& gpu = Simulators::AddAdapter(
                machine, Simulators::MakeAdapter("nv" + std::to_string(g), "NVIDIA GeForce", 0x10DE, 0x25A2, 0));
            for (int connector : connectorsPerGpu[g]) {
                auto monitor = Simulators::MakeMonitor("m" + std::to_string(display), "NVK",
                                                       static_cast<std::uint16_t>(0x6A00 + display), "Q27");
                monitor.connector = connector;
                monitor.ddc = Platform::MakeSpeakingDdc("Q27");
                gpu.outputs.push_back(Simulators::MakeOutput(display, RECT{0, 0, 1920, 1080}, monitor));
                ++display;
            }
        }
        // A failed assertion returns from this function only, so the registry is not seeded but
        // the calling test carries on.
        ASSERT_TRUE(Platform::SetCurrentMachine(machine));
        Simulators::SeedMachineRegistry(machine);
    }

    // The log is reset last, once the variable and the folder are in place. Tests that call this
    // clear PRINTD at their end.
    static void EnableSdkLog()
    {
        Platform::SetEnvironmentVariableForTest("PRINTD", "C:\\Logs\\sdk.log");
        ASSERT_TRUE(Platform::CreateDirectoryChain(Platform::MapWindowsPath("C:\\Logs\\sdk.log")->parent_path()));
        ResetSdkDebugLog();
    }

    // Matches part of a line, so callers can leave out the driver name that precedes the message.
    static bool Logged(const Platform::DebugCapture& capture, const std::string& text)
    {
        const auto lines = capture.Lines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    // Entry names are given without the NvAPI_ prefix. Log order is kept, so back() is the latest
    // call, but the list is empty if there was none.
    static std::vector<Platform::NvApiCall> Calls(const std::string& entry)
    {
        std::vector<Platform::NvApiCall> found;
        for (auto& call : Platform::NvApiCallLog()) {
            if (call.entry == entry) {
                found.push_back(call);
            }
        }
        return found;
    }

};

} // namespace NvidiaTesting
