/*
 * Runs the driver against a simulated machine and checks how a display id picks a monitor, when a
 * call pauses and what a new enumeration changes. The fixture installs the machine before it calls
 * Reenumerate, because the id lookups work on what that call found. Each simulated monitor starts
 * with its own brightness, so reading the value back tells which monitor an id reached.
 */
#include "Vistrel/plugins/ddc/SDKVistaDrv.h"

#include "Vistrel/plugins/testing/DdcMachines.h"
#include "Vistrel/display/DdcTiming.h"

#include "Platform/machine/CurrentMachine.h"
#include "Simulators/machine/MachineBuilders.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

// DISPLAY1 with one monitor (brightness 11), DISPLAY2 not attached, DISPLAY3
// with two monitors (brightness 31 and 32).
Platform::SimulatedMachine TwoMonitorDevice()
{
    Platform::SimulatedMachine machine;
    auto& adapter = Simulators::AddAdapter(machine, Simulators::MakeAdapter("gpu", "Graphics", 0x10DE, 0x2206, 0));
    auto single = Testing::DdcMonitor("a", 0x0A0A, "0001", true);
    single.ddc.FindControl(0x10)->current = 11;
    auto first = Simulators::MakeOutput(1, RECT{0, 0, 1920, 1080}, single);
    first.primary = true;
    adapter.outputs.push_back(first);
    adapter.outputs.push_back(Simulators::MakeOutput(2, RECT{}, std::nullopt));
    auto left = Testing::DdcMonitor("b", 0x0B0B, "0002", true);
    auto right = Testing::DdcMonitor("c", 0x0C0C, "0003", true);
    left.ddc.FindControl(0x10)->current = 31;
    right.ddc.FindControl(0x10)->current = 32;
    auto clones = Simulators::MakeOutput(3, RECT{1920, 0, 3840, 1080}, left);
    clones.monitors.push_back(right);
    adapter.outputs.push_back(clones);
    return machine;
}

class SDKVistaDrvTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Platform::SetCurrentMachine(TwoMonitorDevice()));
        ASSERT_TRUE(driver_.Reenumerate());
    }

    // The brightness the display id reaches, or -1 when the driver refuses it.
    int Brightness(std::uint32_t display)
    {
        std::int32_t minimum = 0, maximum = 0, current = 0;
        // The -1 cannot be mistaken for a reading, since the brightness values set up here are all
        // positive.
        return driver_.GetVCP(display, 0x10, minimum, maximum, current) ? current : -1;
    }

    SDKVistaDrv driver_{nullptr};
};

TEST_F(SDKVistaDrvTest, DisplayIdsChooseDeviceAndMonitor)
{
    // The low 16 bits name the device and the bits above them the monitor on it, counted from 1.
    // 0x20003 is thus the second monitor of DISPLAY3, while 0 and 3 fall outside its two monitors
    // and are refused.
    EXPECT_EQ(Brightness(0x20003), 32);
    EXPECT_EQ(Brightness(0x10003), 31);
    EXPECT_EQ(Brightness(0x00003), -1);
    EXPECT_EQ(Brightness(0x30003), -1);
    // One monitor on the device: the high bits do not matter.
    EXPECT_EQ(Brightness(0x50001), 11);
    // Not attached: no entry, and the next device keeps its position.
    EXPECT_EQ(Brightness(0x10002), -1);
}

TEST_F(SDKVistaDrvTest, EveryTransactionPausesButARefusedIdDoesNot)
{
    const auto before = TestClock().Sleeps().size();
    EXPECT_FALSE(driver_.SetVCP(0x00003, 0x10, 40));
    EXPECT_EQ(TestClock().Sleeps().size(), before);
    EXPECT_TRUE(driver_.SetVCP(0x20003, 0x10, 40));
    // Looked at before the brightness reads below, because back() shows the latest pause only and
    // a read can add its own.
    EXPECT_EQ(TestClock().Sleeps().back(), Platform::Milliseconds(DdcTiming::kMonitorApiPauseMs));
    EXPECT_EQ(Brightness(0x20003), 40);
    // The other monitor on the same device must keep its 31, or the write went to more than the
    // chosen one.
    EXPECT_EQ(Brightness(0x10003), 31);
}

TEST_F(SDKVistaDrvTest, CapabilitiesComeAsTheMonitorSendsThem)
{
    std::string text;
    ASSERT_TRUE(driver_.GetCapabilities(0x10001, text));
    EXPECT_EQ(text, Platform::MakeSpeakingDdc("Monitor a").capabilities);
    EXPECT_FALSE(driver_.GetCapabilities(0x10002, text));
}

TEST_F(SDKVistaDrvTest, HasMonitorsOutlivesAnEmptyEnumeration)
{
    EXPECT_TRUE(driver_.HasMonitors());
    ASSERT_TRUE(Platform::SetCurrentMachine(Platform::SimulatedMachine{}));
    // An empty machine still counts as a successful enumeration. Afterwards HasMonitors stays true
    // although 0x10001 no longer resolves, so its answer does not promise that an id can be
    // reached.
    EXPECT_TRUE(driver_.Reenumerate());
    EXPECT_TRUE(driver_.HasMonitors());
    EXPECT_EQ(Brightness(0x10001), -1);
}

} // namespace
} // namespace Lumira
