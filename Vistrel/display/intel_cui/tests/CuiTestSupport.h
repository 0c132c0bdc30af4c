// The fixture of the Intel common-user-interface family: a machine with two
// monitors on the first Intel output, one on the second and one on a NVIDIA
// adapter, all speaking DDC/CI at once; the CUI object registered.
#pragma once

#include "Platform/com/ComRuntime.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/vendor/cui/CuiBlocks.h"
#include "Platform/vendor/cui/CuiExternalFake.h"
#include "Simulators/machine/MachineBuilders.h"
#include "Platform/display/DdcCiBus.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Vistrel/display/Caching.h"
#include "Vistrel/display/DisplayCacheLayout.h"
#include "Vistrel/display/DisplaySystem.h"
#include "Vistrel/display/SdkDebugLog.h"
#include "Vistrel/display/VistaDDC.h"
#include "Vistrel/display/tests/DisplayTestSupport.h"

#include <functional>

namespace CuiTesting {

// Builds a simulated machine and the fixture the CUI tests derive from. SpeakingMonitor makes a
// panel that answers DDC/CI, CuiMachine hangs four of them on three outputs, and CuiDriverTest
// makes that machine current before it starts COM and installs the CUI object. A derived SetUp has
// to run this one first, because a driver that loads looks for the machine and the object. Tests
// then alter panels by id with ChangeMonitor and find enumerated displays with Display.
inline Platform::MachineMonitor SpeakingMonitor(const std::string& id, std::uint16_t productCode)
{
    auto monitor = Simulators::MakeMonitor(id, "NVK", productCode, "Panel " + id);
    monitor.ddc = Platform::MakeSpeakingDdc(monitor.model);
    monitor.ddc.readMs = 0;
    return monitor;
}

inline Platform::SimulatedMachine CuiMachine()
{
    Platform::SimulatedMachine machine;
    auto& intel = Simulators::AddAdapter(machine, Simulators::MakeAdapter("igpu", "Intel(R) HD Graphics", 0x8086,
                                                                            0x0416, 0x22D81E2B));
    auto first = Simulators::MakeOutput(1, RECT{0, 0, 1920, 1080}, SpeakingMonitor("a", 0x1001));
    first.primary = true;
    first.monitors.push_back(SpeakingMonitor("b", 0x1002));
    // The output is copied here, so its primary flag and second monitor have to be set beforehand.
    intel.outputs.push_back(first);
    intel.outputs.push_back(Simulators::MakeOutput(2, RECT{1920, 0, 3840, 1080}, SpeakingMonitor("c", 0x1003)));
    auto& other = Simulators::AddAdapter(machine, Simulators::MakeAdapter("dgpu", "NVIDIA GeForce", 0x10DE, 0x25A2,
                                                                            0x22D81E2B));
    other.outputs.push_back(Simulators::MakeOutput(3, RECT{3840, 0, 5760, 1080}, SpeakingMonitor("d", 0x1004)));
    return machine;
}

class CuiDriverTest : public DisplayTesting::DisplaySdkTest {
protected:
    void SetUp() override
    {
        DisplaySdkTest::SetUp();
        ASSERT_TRUE(Platform::SetCurrentMachine(CuiMachine()));
        ASSERT_TRUE(SUCCEEDED(Platform::CoInitialize()));
        Platform::Cui::InstallCuiExternal();
    }
    void TearDown() override
    {
        Platform::CoUninitialize();
        DisplaySdkTest::TearDown();
    }

    static void ChangeMonitor(const std::string& id, const std::function<void(Platform::MachineMonitor&)>& change)
    {
        // The id must name a monitor of the current machine, since the result of FindMonitor is
        // dereferenced unchecked. Changes to what enumeration reads belong before the driver
        // loads.
        ASSERT_TRUE(Platform::UpdateCurrentMachine([&](Platform::SimulatedMachine& m) { change(*m.FindMonitor(id)); }));
    }

    // The display of the display system with this display id, of the CUI kind.
    CDisplay* Display(DWORD displayId)
    {
        // The kind fills the upper 32 bits of the key and the display id the lower 32. The cast
        // comes before the shift so that the kind is not shifted out of a narrower type.
        return system_->FindDisplay(static_cast<DisplayKey>(kKindIntelCui) << 32 | displayId);
    }
};

} // namespace CuiTesting
