/*
 * Drives the view-mode part of a started plug-in and checks which road a mode change takes.
 * Depending on the adapter and the codes the monitor lists, a mode goes out as the monitor's own
 * code 220, as contrast and preset codes, through the gamma ramp, to the profile tool behind the
 * display service, or to the colour-mode plug-in. The tests look at what each double recorded and
 * at the stored "ViewMode" text, which is not written when the monitor keeps the mode itself.
 * Codes are normally put in the DDC table between Build and StartOsd.
 */
#include "Vistrel/plugins/osd/OSD_ViewMode.h"

#include "Vistrel/plugins/osd/tests/OsdFixture.h"

#include "Simulators/display_service/GenericPipeService.h"

#include "Platform/devices/ServiceControlManager.h"
#include "Platform/display/GammaRamps.h"
#include "Platform/display/DxgiModule.h"
#include "Platform/shm/MemoryProtection.h"

#include <gtest/gtest.h>

#include <array>

namespace Lumira {
namespace {

using Testing::DdcCall;
using Testing::First;
using Testing::MonitorCode;

class OSD_ViewModeTest : public Testing::OsdTest {
protected:
    // Runs after every TearDown, ProfileToolTest's included, so the service control state is reset
    // only once the simulated service has stopped.
    ~OSD_ViewModeTest() override { Platform::ResetServiceControlForTest(); }

    // Only the first display gets codes. Code 220 is left out unless asked for, since listing it
    // is what makes the monitor take modes itself. The reference returned belongs to the plug-in
    // and ends with the application in TearDown.
    OSD_ViewMode& Start(const std::vector<Testing::FixtureMonitor>& monitors, bool lists220 = false)
    {
        Build(monitors);
        for (std::int32_t code : {18, 20}) {
            ddc_->SetCode(First, code, MonitorCode{0, 100, 50});
        }
        if (lists220) {
            ddc_->SetCode(First, 220, MonitorCode{0, 16, 0, {0, 1, 2, 3}});
        }
        return StartOsd().ViewMode();
    }

    // The profile tool's switches the display service was asked to run.
    std::vector<std::string> ToolRuns(const Simulators::DisplayService::GenericPipeService& service)
    {
        std::vector<std::string> runs;
        for (const auto& request : service.Requests()) {
            // A request that is not for the tool fails the test here but is still listed, so the
            // caller's comparison shows it too.
            EXPECT_EQ(request.code, 10u);
            EXPECT_EQ(request.name, "icctool.exe");
            runs.push_back(request.value);
        }
        return runs;
    }
};

// Mode 1 writes preset 8 first and contrast 62 after it; mode 0 adds only contrast 50, which makes
// three writes. Mode 7 is refused before anything is written or stored, so the stored mode is
// still 0.
TEST_F(OSD_ViewModeTest, WithoutItsOwnCodeATypeThreeMonitorGetsTheModesContrastAndPreset)
{
    auto& modes = Start({{Testing::Type3Adapter}});
    EXPECT_TRUE(modes.SetMode(First, 1));
    EXPECT_EQ(ddc_->Writes(), (std::vector<DdcCall>{{First, 20, 8}, {First, 18, 62}}));
    EXPECT_EQ(Stored(First, "ViewMode"), "1");
    EXPECT_EQ(modes.GetCurrentMode(First), 1);

    EXPECT_TRUE(modes.SetMode(First, 0)); // preset 0 leaves the preset alone
    EXPECT_EQ(ddc_->Writes().back(), (DdcCall{First, 18, 50}));
    EXPECT_EQ(ddc_->Writes().size(), 3u);

    EXPECT_FALSE(modes.SetMode(First, 7)); // no row for it
    EXPECT_EQ(ddc_->Writes().size(), 3u);
    EXPECT_EQ(Stored(First, "ViewMode"), "0");
    std::vector<std::int32_t> listed;
    EXPECT_TRUE(modes.GetSupportedModes(First, &listed));
    EXPECT_EQ(listed, (std::vector<std::int32_t>{0, 1, 3, 5}));
}

TEST_F(OSD_ViewModeTest, WhatTheMonitorLacksOfAModeGoesToTheGammaRamp)
{
    // Mode 1 of an ordinary monitor: contrast 79, colour preset 5 (gains 1, 251/256, 229/256).
    const struct {
        const char* name;
        bool listsContrast;
        bool listsPreset;
        std::vector<DdcCall> monitorWrites;
        // What the gamma plug-in holds afterwards: 79 when it had to supply the contrast, the
        // neutral 50 when the monitor took it.
        std::int32_t emulatedContrast;
        // Entry 200 of the red, green and blue ramps: 200 x 257 through gain and contrast.
        std::array<WORD, 3> at200;
    } cases[] = {
        // Contrast 0.79 scales the ramp by 1.145.
        {"neither", false, false, {}, 79, {58853, 57704, 52646}},
        {"only the contrast", true, false, {{First, 18, 79}}, 50, {51400, 50396, 45979}},
        {"only the preset", false, true, {{First, 20, 5}}, 79, {58853, 58853, 58853}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build({{}});
        if (c.listsContrast) {
            ddc_->SetCode(First, 18, MonitorCode{0, 100, 50});
        }
        if (c.listsPreset) {
            ddc_->SetCode(First, 20, MonitorCode{0, 11, 11});
        }
        auto& modes = StartOsd().ViewMode();
        auto* gdi = dynamic_cast<IGdi*>(product_->GetPlugin(PluginIds::GdiGamma));
        ASSERT_NE(gdi, nullptr);
        std::int32_t minimum = 0, maximum = 0, presetBefore = 0;
        // Read before the mode is set: when the monitor takes the preset itself, the emulated one
        // must still have this value afterwards.
        ASSERT_TRUE(gdi->GetVcp(First, 20, minimum, maximum, presetBefore)) << "the display is emulated";

        EXPECT_TRUE(modes.SetMode(First, 1));
        EXPECT_EQ(ddc_->Writes(), c.monitorWrites);
        std::int32_t contrast = 0, preset = 0;
        ASSERT_TRUE(gdi->GetVcp(First, 18, minimum, maximum, contrast));
        ASSERT_TRUE(gdi->GetVcp(First, 20, minimum, maximum, preset));
        EXPECT_EQ(contrast, c.emulatedContrast);
        EXPECT_EQ(preset, c.listsPreset ? presetBefore : 5);
        const auto ramp = Platform::LastGammaRamp("\\\\.\\DISPLAY1");
        ASSERT_TRUE(ramp.has_value());
        EXPECT_EQ((std::array<WORD, 3>{(*ramp)[0][200], (*ramp)[1][200], (*ramp)[2][200]}), c.at200);
        EXPECT_EQ(Stored(First, "ViewMode"), "1");
        EXPECT_EQ(modes.GetCurrentMode(First), 1);
        TearDown();
        // TearDown has destroyed the product with its application. The framework calls TearDown
        // again after the last row, and a pointer left set would then be used to remove the
        // listener.
        product_ = nullptr;
    }
}

// The false answer does not mean the write failed: 2 reaches the monitor and is read back from it.
// The list also comes from the values of code 220, not from the type-3 rows 0, 1, 3 and 5.
TEST_F(OSD_ViewModeTest, AMonitorWithItsOwnCodeTakesTheModeAndNothingIsStored)
{
    auto& modes = Start({{Testing::Type3Adapter}}, true);
    EXPECT_FALSE(modes.SetMode(First, 2));
    EXPECT_EQ(ddc_->Writes(), (std::vector<DdcCall>{{First, 220, 2}}));
    EXPECT_EQ(Stored(First, "ViewMode"), "(none)");
    EXPECT_EQ(modes.GetCurrentMode(First), 2); // the monitor's own value
    std::vector<std::int32_t> listed;
    EXPECT_TRUE(modes.GetSupportedModes(First, &listed));
    EXPECT_EQ(listed, (std::vector<std::int32_t>{0, 1, 2, 3}));
}

// Both monitors have the same PnP id and product code; MachineOf gives them serial numbers 1 and
// 2, and that alone keeps the 3 stored for the second away from the first.
TEST_F(OSD_ViewModeTest, ADisplayWithoutAStoredModeReadsZeroAndSerialsKeepTheirOwn)
{
    Build({{Testing::OtherComputer, "NVK", 0x0A0A}, {Testing::OtherComputer, "NVK", 0x0A0A}});
    auto& modes = StartOsd().ViewMode();
    EXPECT_EQ(modes.GetCurrentMode(First), 0);
    EXPECT_TRUE(modes.SetMode(Testing::Second, 3));
    EXPECT_EQ(modes.LoadStoredMode(First), 0);
    EXPECT_EQ(modes.LoadStoredMode(Testing::Second), 3);
}

// The list includes 13 and 77, the contrast and low-blue modes of PanelLookupTables. Without a
// place to put the list the answer is false.
TEST_F(OSD_ViewModeTest, APeltoPanelOnTheProductLineListsItsModes)
{
    auto& modes = Start({{Testing::PeltoAdapter, "XPN", 0x0100}, {Testing::CalibratedAdapter}});
    std::vector<std::int32_t> listed;
    EXPECT_TRUE(modes.GetSupportedModes(0, &listed));
    EXPECT_EQ(listed, (std::vector<std::int32_t>{0, 12, 13, 77, 78, 79, 80}));
    EXPECT_FALSE(modes.GetSupportedModes(0, nullptr));
}

class ProfileToolTest : public OSD_ViewModeTest {
protected:
    ProfileToolTest()
    {
        Platform::InstallCrypt32Module();
        Platform::InstallDxgiModule();
    }
    // The service has to be listening before the test body builds the product and sets a mode.
    void SetUp() override { ASSERT_TRUE(service_.Start()); }
    void TearDown() override
    {
        service_.Stop();
        OSD_ViewModeTest::TearDown();
    }

    Simulators::DisplayService::GenericPipeService service_;
};

// The id in the command line is the PnP id followed by the product code in hexadecimal, "SDC" and
// 0x416C, and it appears twice around the mode number. The change is also announced once as vcp220
// and stored.
TEST_F(ProfileToolTest, TheProfileToolLoadsTheModeForTheDisplaysPnpId)
{
    auto& modes = Start({{Testing::CalibratedAdapter, "SDC", 0x416C}});
    ddc_->SetCode(First, 0xC6, MonitorCode{0, 255, 91}); // monitor type 5
    EXPECT_TRUE(modes.SetMode(First, 10));
    EXPECT_EQ(ToolRuns(service_), std::vector<std::string>{"/lsrgb SDC416C 10 /displaymodel=SDC416C"});
    const auto raised = events_.Named("vcp220");
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].current, 10);
    EXPECT_EQ(Stored(First, "ViewMode"), "10");
}

// Each text breaks the form of three capitals and four hexadecimal digits in its own way: a
// backslash, something appended, lower case, a G among the digits, or nothing at all. The record
// is amended in place, so one started plug-in serves every row.
TEST_F(ProfileToolTest, ADeviceTextThatIsNoPnpIdNeverReachesTheTool)
{
    auto& modes = Start({{Testing::CalibratedAdapter, "SDC", 0x416C}});
    for (const char* id : {"SD\\C41", "SDC416C /x", "sdc416c", "SDC41G6", ""}) {
        displays_->Amend(First, [id](DisplayInfo& record) { record.productId = id; });
        modes.SetMode(First, 11);
        EXPECT_TRUE(service_.Requests().empty()) << id;
    }
}

// The answer is still true, so a caller cannot tell from it that the mode was ignored; the missing
// request, event and stored value show it.
TEST_F(ProfileToolTest, InHdrAModeChangesNothing)
{
    auto& modes = Start({{Testing::CalibratedAdapter, "NVK", 0x0A0A, true}});
    EXPECT_TRUE(modes.SetMode(First, 11));
    EXPECT_TRUE(service_.Requests().empty());
    EXPECT_TRUE(events_.Named("vcp220").empty());
    EXPECT_EQ(Stored(First, "ViewMode"), "(none)");
}

TEST_F(OSD_ViewModeTest, AProductIdPanelGetsTheNamedColourMode)
{
    auto& modes = Start({{Testing::ProductIdAdapter}, {Testing::CalibratedAdapter}});
    // The double is created on first request, and its factory is what sets colour_, null until
    // then.
    product_->GetPlugin(PluginIds::ColorModes);
    ASSERT_NE(colour_, nullptr);
    EXPECT_TRUE(modes.SetMode(First, 12));
    EXPECT_TRUE(modes.SetMode(First, 5)); // a mode without a name is sent with an empty one
    EXPECT_EQ(colour_->applied,
              (std::vector<std::pair<std::uint32_t, std::string>>{{First, "Movie(DCI-P3)"}, {First, ""}}));
    EXPECT_EQ(events_.Named("vcp220").size(), 2u);
    EXPECT_EQ(Stored(First, "ViewMode"), "5");
}

} // namespace
} // namespace Lumira
