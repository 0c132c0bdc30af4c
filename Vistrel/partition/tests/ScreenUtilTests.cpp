/*
 * Checks how a screen's display name is put together from its monitor description, its serial and
 * its number. Each test first sets up a simulated machine, then builds the display list from it,
 * changes single records through Name or Amend, and asks a ScreenUtil over that list for the name.
 * The last test compares the base class with a derived one that treats clones and one kind of
 * panel differently.
 */
#include "Vistrel/partition/ScreenUtil.h"
#include "Vistrel/partition/ScreenUtil_NorvikAIO.h"

#include "Vistrel/plugins/testing/TopologyMachines.h"

#include "Platform/core/Text.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

constexpr std::uint32_t A = 0x10001; // DISPLAY1
constexpr std::uint32_t B = 0x10002; // DISPLAY2
constexpr std::uint32_t C = 0x20001; // DISPLAY1's clone

// One screen (A alone) or the topology machine's two.
void UseMachine(bool twoScreens, bool clone = false)
{
    if (twoScreens) {
        Testing::UseTopologyMachine(clone);
        return;
    }
    Platform::SimulatedMachine machine;
    auto& adapter = Simulators::AddAdapter(machine, Simulators::MakeAdapter("gpu", "Graphics", 0x10DE, 0x2206, 0));
    auto only = Simulators::MakeOutput(1, RECT{0, 0, 1920, 1080},
                                       Testing::TopologyMonitor("a", 0x0A0A, 1920, 1080, "0001"));
    only.primary = true;
    adapter.outputs.push_back(only);
    ASSERT_TRUE(Platform::SetCurrentMachine(machine));
}

class ScreenUtilTest : public Platform::Testing::PlatformTest {
protected:
    void Name(std::uint32_t display, std::string monitorName, std::string serial)
    {
        // Changes the listed record directly, so Build must have run before, and a later Build
        // would replace the change.
        displays_->Amend(display, [&](DisplayInfo& record) {
            record.monitorName = monitorName;
            record.serial = serial;
        });
    }
    void Build()
    {
        displays_ = std::make_unique<Testing::MachineDisplays>();
    }
    std::string ScreenName(ScreenUtil& util, std::uint32_t display)
    {
        // Starts with text that is not a name, so a test expecting an empty name proves that
        // GetScreenName clears the string and does not merely leave it alone.
        std::string name = "stale";
        util.GetScreenName(display, name);
        return name;
    }

    std::unique_ptr<Testing::MachineDisplays> displays_;
};

struct NameCase {
    bool twoScreens;
    std::uint32_t display;
    const char* monitorName;
    const char* serial;
    const char* expected;
};

TEST_F(ScreenUtilTest, ANameIsTheDescriptionAndSerialNumberedWhenThereAreSeveralScreens)
{
    // The serial is added only to a real description: with none, the name is the generic one and
    // the serial is dropped. The number appears only when there is more than one screen.
    const NameCase cases[] = {
        {false, A, "M", "S", "M(S)"},
        {false, A, "M", "", "M"},
        {false, A, "", "S", "Generic Display"},
        {true, B, "M", "S", "2 - M(S)"},
        {true, A, "", "S", "1 - Generic Display"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        UseMachine(c.twoScreens);
        Build();
        Name(c.display, c.monitorName, c.serial);
        ScreenUtil util(displays_.get());
        EXPECT_EQ(ScreenName(util, c.display), c.expected);
    }
}

TEST_F(ScreenUtilTest, AnUnreadableOrDetachedDisplayHasNoName)
{
    UseMachine(true);
    Build();
    Name(B, "M", "S");
    ScreenUtil util(displays_.get());
    EXPECT_EQ(ScreenName(util, 0x70007), "");
    displays_->Amend(B, [](DisplayInfo& record) { record.active = false; });
    EXPECT_EQ(ScreenName(util, B), "");
    // Without a display list there is nothing to look up, and the name must again be empty.
    ScreenUtil without(nullptr);
    EXPECT_EQ(ScreenName(without, A), "");
}

TEST_F(ScreenUtilTest, ALongNameIsCutToTheBufferWithoutSplittingACharacter)
{
    UseMachine(true);
    Build();
    // 296 units, then a character of two units that would end at unit 300.
    Name(B, std::string(296, 'm') + "\xF0\x9F\x96\xA5", "");
    ScreenUtil util(displays_.get());
    const std::string name = ScreenName(util, B);
    // Uncut, the name would have 4 + 296 + 2 = 302 UTF-16 units; the expected one has 4 + 295 =
    // 299. The limit counts units and not bytes, hence the conversion in the next check.
    EXPECT_EQ(name, "2 - " + std::string(295, 'm'));
    EXPECT_LE(Platform::Utf8ToUtf16(name).size(), ScreenUtil::MaxNameUnits);
}

TEST_F(ScreenUtilTest, TheProductLineNamesClonesTogetherAndItsPanelWithoutSerial)
{
    UseMachine(true, true);
    Build();
    Name(A, "Left", "1");
    Name(C, "", "3");
    Name(B, "Right", "2");
    ScreenUtil_NorvikAIO util(displays_.get());
    // The derived class joins the names of both clones and leaves out their serials, 1 and 3. The
    // base class below names only the display it was asked for, with its serial.
    EXPECT_EQ(ScreenName(util, A), "1 - Left | Generic Display");
    EXPECT_EQ(ScreenName(util, B), "2 - Right(2)");
    ScreenUtil base(displays_.get());
    EXPECT_EQ(ScreenName(base, A), "1 - Left(1)");

    // With this output technology the derived class drops the serial, while the base class still
    // shows it. The cast is needed because the field is signed.
    displays_->Amend(B, [](DisplayInfo& record) { record.outputTechnology = static_cast<std::int32_t>(0x80000000u); });
    EXPECT_EQ(ScreenName(util, B), "2 - Right");
    EXPECT_EQ(ScreenName(base, B), "2 - Right(2)");
}

} // namespace
} // namespace Lumira
