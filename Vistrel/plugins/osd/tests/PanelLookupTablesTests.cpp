/*
 * Checks the gamma ramps built for a panel from its contrast and blue factor, and the road by
 * which they reach the display. BuildRamp and FindPanelEntry are tried directly; the Lut helper
 * runs a whole set call and returns the trace lines, which name the road taken. The graphics
 * plug-in is offered the ramp first and the Windows device ramp is the fallback. The panel mode is
 * read statically, so it outlives the object that set it.
 */
#include "Vistrel/plugins/osd/PanelLookupTables.h"

#include "Vistrel/plugins/testing/ColorGraphicsDouble.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/core/Environment.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

using namespace Platform;

class GraphicsColour : public Testing::ColorGraphicsDouble {
public:
    explicit GraphicsColour(IProduct* owner) : ColorGraphicsDouble(owner) {}
    // Copies the bytes so that a test can look at them after the call; the accepts flag decides
    // whether the caller sees success or has to fall back.
    bool Set1DLut(std::uint32_t, const std::uint8_t* ramp, std::size_t length) override
    {
        loaded.assign(ramp, ramp + length);
        return accepts;
    }
    std::vector<std::uint8_t> loaded;
};

// One adapter; DISPLAY1 shows a monitor of the given maker and product.
void UseMachine(const std::string& maker, std::uint16_t product)
{
    SimulatedMachine machine;
    auto& adapter = Simulators::AddAdapter(machine, Simulators::MakeAdapter("gpu", "Graphics", 0x8086, 0x9A49, 0));
    auto output = Simulators::MakeOutput(1, RECT{0, 0, 1920, 1080},
                                         Simulators::MakeMonitor("p", maker, product, "Panel", 1920, 1080));
    output.primary = true;
    adapter.outputs.push_back(output);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(SetCurrentMachine(machine));
}

class PanelLookupTablesTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        // The log switch is applied after the variable is set; the tests compare the trace lines
        // that Lut captures.
        Platform::SetEnvironmentVariableForTest("LumiraLOG", "1");
        ApplyLogSwitch();
    }

    std::vector<std::string> Lut(bool lowBlue)
    {
        DebugCapture capture;
        PanelLookupTables tables(&product_);
        EXPECT_EQ(lowBlue ? tables.SetLowBlue1DLut() : tables.SetDisplay1DLut(), 1);
        return capture.Lines();
    }

    Lumira::Testing::PluginTestProduct product_;
};

TEST_F(PanelLookupTablesTest, ContrastStretchesTheRampAboutItsMiddle)
{
    const auto identity = PanelLookupTables::BuildRamp(50, std::nullopt);
    EXPECT_EQ(identity, IdentityGammaRamp());

    const auto flat = PanelLookupTables::BuildRamp(0, std::nullopt);
    // The figures fit a slope of 0.65 about entry 127 with 257 per step: 127 * 257 = 32639, and
    // 32639 - 0.65 * 32639 rounds to 11424. Entry 255 lies 128 steps above the middle: 32639 +
    // 0.65 * 32896 rounds to 54021.
    EXPECT_EQ(flat[0][0], 11424);
    EXPECT_EQ(flat[1][255], 54021);
    EXPECT_EQ(flat[2][255], 54021);

    const auto steep = PanelLookupTables::BuildRamp(100, std::nullopt);
    // Full contrast cuts off both ends. Entries 32 and 222 each lie 95 steps from 127 and are the
    // last ones to hit the limits; their inner neighbours do not.
    EXPECT_EQ(steep[0][32], 0);
    EXPECT_NE(steep[0][33], 0);
    EXPECT_EQ(steep[0][222], 65535);
    EXPECT_NE(steep[0][221], 65535);
}

TEST_F(PanelLookupTablesTest, LowBlueScalesOnlyTheBlueChannel)
{
    const auto ramp = PanelLookupTables::BuildRamp(50, 0.73);
    // 65535 * 0.73 = 47840.55, rounded to 47841.
    EXPECT_EQ(ramp[2][255], 47841);
    EXPECT_EQ(ramp[0], IdentityGammaRamp()[0]);
    EXPECT_EQ(ramp[1], IdentityGammaRamp()[1]);
}

TEST_F(PanelLookupTablesTest, StoredContrastIsClampedAndDefaultsToFifty)
{
    PanelLookupTables tables(&product_);
    EXPECT_EQ(tables.GetPanelContrast(), 50u);
    product_.dwords[{"", "Ferrow_Contrast"}] = 250;
    EXPECT_EQ(tables.GetPanelContrast(), 100u);
}

TEST_F(PanelLookupTablesTest, TheFirstRowOfAPanelGivesItsBlueFactor)
{
    UseMachine("AUO", 0x3C9A);
    const auto entry = PanelLookupTables::FindPanelEntry();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->factors.blue, 0.88);
    EXPECT_EQ(entry->deviceName, "\\\\.\\DISPLAY1");

    UseMachine("NVK", 0x0A0A);
    EXPECT_FALSE(PanelLookupTables::FindPanelEntry());
}

TEST_F(PanelLookupTablesTest, WithoutTheGraphicsPlugInTheDeviceRampIsSetAndTheModeRecorded)
{
    UseMachine("AUO", 0x3C9A);
    const auto lines = Lut(true);
    EXPECT_EQ(lines, std::vector<std::string>{"[Vistrel Service] set 1d LUT through Windows OS API."});
    const auto ramp = LastGammaRamp("\\\\.\\DISPLAY1");
    ASSERT_TRUE(ramp);
    EXPECT_EQ((*ramp)[2][255], PanelLookupTables::BuildRamp(50, 0.88)[2][255]);
    EXPECT_EQ(PanelLookupTables::PanelMode(), PanelLookupTables::LowBlueMode);
    EXPECT_EQ((product_.dwords[{"", "Ferrow_Mode"}]), 77u);

    // With the contrast at its default of 50, leaving low blue puts the plain identity ramp back,
    // without the factor of 0.88.
    Lut(false);
    EXPECT_EQ(PanelLookupTables::PanelMode(), PanelLookupTables::ContrastMode);
    EXPECT_EQ(*LastGammaRamp("\\\\.\\DISPLAY1"), IdentityGammaRamp());
}

TEST_F(PanelLookupTablesTest, TheGraphicsPlugInTakesTheRampWhenItAccepts)
{
    UseMachine("AUO", 0x3C9A);
    // The factory hands out this one object instead of making its own, so the test can read loaded
    // and change accepts later.
    auto* colour = new GraphicsColour(&product_);
    product_.Register(PluginIds::GraphicsColour, Lumira::Testing::MakePluginFactory([colour](IProduct*) -> IPlugin* { return colour; }));
    EXPECT_EQ(Lut(false), std::vector<std::string>{"[Vistrel Service] set 1d LUT through graphic card vender API."});
    // Three channels of 256 entries with two bytes each: 3 * 256 * 2 = 1536.
    EXPECT_EQ(colour->loaded.size(), 1536u);
    EXPECT_EQ(GammaRampSetCount("\\\\.\\DISPLAY1"), 0u);

    colour->accepts = false;
    EXPECT_EQ(Lut(false), std::vector<std::string>{"[Vistrel Service] set 1d LUT through Windows OS API."});
    EXPECT_EQ(GammaRampSetCount("\\\\.\\DISPLAY1"), 1u);
}

} // namespace
} // namespace Lumira
