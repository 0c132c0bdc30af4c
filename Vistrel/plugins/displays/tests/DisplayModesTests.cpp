/*
 * Checks which mode changes are requested of Windows when a display is set to its preferred size,
 * and how the current mode is found in the mode list. The simulated machine records each request
 * with its size, fields, flags and result, so tests can count requests as well as read the return
 * value.
 */
#include "Vistrel/plugins/displays/DisplayModes.h"

#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/TopologyMachines.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

using namespace Platform;

constexpr std::uint32_t B = 0x10002;

class DisplayModesTest : public Platform::Testing::PlatformTest {
protected:
    // B prefers 2560 x 1440 at 60 Hz and shows 1920 x 1080 now.
    void SetUp() override
    {
        Lumira::Testing::UseTopologyMachine();
        ASSERT_TRUE(UpdateCurrentMachine([](SimulatedMachine& machine) {
            auto* output = machine.FindOutput("\\\\.\\DISPLAY2");
            output->desktop = RECT{1920, 0, 3840, 1080};
            output->modes = {{1920, 1080, 60}, {2560, 1440, 60}};
        }));
        // The member was constructed before the machine was set up, so it has to enumerate again
        // to see these displays.
        displays_.Enumerate();
    }

    Lumira::Testing::MachineDisplays displays_;
};

TEST_F(DisplayModesTest, ATurnedDisplayAsksForHeightByWidth)
{
    ASSERT_TRUE(UpdateCurrentMachine([](SimulatedMachine& machine) {
        auto* output = machine.FindOutput("\\\\.\\DISPLAY2");
        output->rotation = 2;
        output->desktop = RECT{1920, 0, 3000, 1920};
    }));
    EXPECT_TRUE(DisplayModes::SetNativeResolution(displays_, B));
    const auto changes = DisplaySettingsChangesForTest();
    ASSERT_EQ(changes.size(), 1u);
    // The turned desktop is 1080 wide (3000 - 1920) and 1920 high, so the preferred 2560 x 1440
    // has to be requested with its sides swapped.
    EXPECT_EQ(std::make_pair(changes[0].width, changes[0].height), std::make_pair(1440u, 2560u));
    // The sum of DM_BITSPERPEL (0x40000), DM_PELSWIDTH (0x80000), DM_PELSHEIGHT (0x100000) and
    // DM_DISPLAYFREQUENCY (0x400000); the orientation is not part of the request.
    EXPECT_EQ(changes[0].fields, 0x5C0000u);
    EXPECT_EQ(changes[0].flags, CDS_UPDATEREGISTRY);
}

TEST_F(DisplayModesTest, AtThePreferredSizeNothingIsAsked)
{
    ASSERT_TRUE(DisplayModes::SetNativeResolution(displays_, B));
    // False here means that no change was needed: the first call already switched the size, and
    // the count stays at 1.
    EXPECT_FALSE(DisplayModes::SetNativeResolution(displays_, B));
    EXPECT_EQ(DisplaySettingsChangesForTest().size(), 1u);
    EXPECT_FALSE(DisplayModes::SetNativeResolution(displays_, 0x50005)) << "no record";
}

TEST_F(DisplayModesTest, ABadModeIsTriedOnceMoreWithTheSizeAlone)
{
    ASSERT_TRUE(UpdateCurrentMachine([](SimulatedMachine& machine) { machine.FindMonitor("b")->refreshHz = 144; }));
    displays_.Enumerate();
    // The source shows the monitor's rate; the mode list offers 60 Hz only.
    EXPECT_TRUE(DisplayModes::SetNativeResolution(displays_, B)) << "144 Hz is not offered, the size is";
    auto changes = DisplaySettingsChangesForTest();
    // The first request carries 144 Hz and is refused; the second leaves out the rate and
    // succeeds, which makes the whole call true.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].result, DISP_CHANGE_BADMODE);
    EXPECT_EQ(changes[1].fields, DM_PELSWIDTH | DM_PELSHEIGHT);

    SetDisplaySettingsBadModeForTest(true);
    DEVMODEW mode;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    EXPECT_FALSE(DisplayModes::ApplyDisplayMode(displays_, B, mode));
    // Two earlier requests plus two here: a mode that names only the size is also retried once,
    // and a second refusal gives false.
    EXPECT_EQ(DisplaySettingsChangesForTest().size(), 4u);
}

TEST_F(DisplayModesTest, TheCurrentModeIsTheListEntryOfTheCurrentSize)
{
    DisplaySetting entry;
    ASSERT_TRUE(DisplayModes::GetCurrentMode(displays_, B, entry));
    EXPECT_EQ(std::make_pair(entry.width, entry.height), std::make_pair(1920u, 1080u));
    EXPECT_EQ(entry.refreshRates, std::set<std::uint32_t>{60});
    ASSERT_TRUE(UpdateCurrentMachine([](SimulatedMachine& machine) {
        machine.FindOutput("\\\\.\\DISPLAY2")->desktop = RECT{1920, 0, 2720, 600};
    }));
    // The desktop is now 800 x 600 (2720 - 1920 = 800), which matches neither listed mode.
    EXPECT_FALSE(DisplayModes::GetCurrentMode(displays_, B, entry)) << "a size the list lacks";
}

} // namespace
} // namespace Lumira
