#include "Vistrel/partition/DPPlugin_Vistrel.h"
#include "Vistrel/partition/DPSCToolBarMetrics.h"
#include "Vistrel/partition/IDPSCToolBar.h"

#include "Vistrel/core/detection/TestSystemInfo.h"

#include "Simulators/machine/MachineBuilders.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace Lumira {
namespace {

class RecordingToolbar : public IDPSCToolBar {
public:
    void SetButtonRect(std::uint32_t button, const RECT& rect) override
    {
        order.push_back(button);
        rects[button] = rect;
    }
    void SetTooltips(bool enable) override
    {
        tooltipsSet = enable;
        buttonsWhenTooltipsSet = order.size();
    }

    std::vector<std::uint32_t> order;
    std::map<std::uint32_t, RECT> rects;
    bool tooltipsSet = false;
    std::size_t buttonsWhenTooltipsSet = 0;
};

class VariantCustomisationTest : public Platform::Testing::PlatformTest {
protected:
    ~VariantCustomisationTest() override { TestSystemInfo::ResetForTest(); }

    DPPlugin_Vistrel plugin_{nullptr};
    IDPCustimization& custom_ = plugin_;
};

TEST_F(VariantCustomisationTest, TheToolbarIsLaidOutWideWithSaveApartThenItsTooltipsSetAgain)
{
    RecordingToolbar toolbar;
    custom_.LayoutToolbar(1, &toolbar);
    EXPECT_EQ(toolbar.order, (std::vector<std::uint32_t>{3, 2, 1, 5, 4}));
    const std::map<std::uint32_t, RECT> expected = {{3, {10, 17, 70, 77}},
                                                    {2, {146, 17, 206, 77}},
                                                    {1, {216, 17, 276, 77}},
                                                    {5, {286, 17, 346, 77}},
                                                    {4, {356, 17, 416, 77}}};
    EXPECT_EQ(toolbar.rects, expected);
    EXPECT_TRUE(toolbar.tooltipsSet);
    EXPECT_EQ(toolbar.buttonsWhenTooltipsSet, 5u); // over the new rectangles
    const DPSCToolBarMetrics metrics = DPSCToolBarMetrics::Get();
    EXPECT_EQ(metrics.width, 428);
    EXPECT_EQ(metrics.height, 80);
    EXPECT_EQ(metrics.buttonHeight, 60);
    EXPECT_EQ(metrics.buttonTopMargin, 17);
}

TEST_F(VariantCustomisationTest, WithoutAToolbarNothingChangesAndTheResetRestoresTheDefaults)
{
    custom_.LayoutToolbar(1, nullptr);
    EXPECT_EQ(DPSCToolBarMetrics::Get().width, DPSCToolBarMetrics::DefaultWidth);

    RecordingToolbar toolbar;
    custom_.LayoutToolbar(1, &toolbar);
    Platform::ResetProcessState();
    const DPSCToolBarMetrics metrics = DPSCToolBarMetrics::Get();
    EXPECT_EQ(metrics.width, 214);
    EXPECT_EQ(metrics.height, 40);
    EXPECT_EQ(metrics.buttonHeight, 0);
}

TEST_F(VariantCustomisationTest, TheButtonArtIsAlwaysTheLargestAndUnknownButtonsHaveNone)
{
    std::string background;
    ASSERT_TRUE(custom_.GetToolbarBackground(96, background));
    EXPECT_EQ(background, "dp_background_200.png");

    const struct {
        std::uint32_t button;
        const char* base;
    } buttons[] = {{1, "dp_btn_remove"}, {2, "dp_btn_undo"}, {3, "dp_btn_save"}, {4, "dp_btn_exit"},
                   {5, "dp_btn_eraseall"}};
    for (const auto& b : buttons) {
        std::string normal, hover, pressed, disabled;
        ASSERT_TRUE(custom_.GetToolbarButtonImages(120, b.button, normal, hover, pressed, disabled)) << b.button;
        EXPECT_EQ(normal, std::string(b.base) + "_off_200.png");
        EXPECT_EQ(hover, std::string(b.base) + "_over_200.png");
        EXPECT_EQ(pressed, std::string(b.base) + "_down_200.png");
        EXPECT_EQ(disabled, hover);
        EXPECT_TRUE(custom_.IsToolbarButtonShown(1, b.button));
    }
    for (const std::uint32_t button : {0u, 6u, 0xFFFFFFFFu}) {
        std::string normal, hover, pressed, disabled;
        EXPECT_FALSE(custom_.GetToolbarButtonImages(96, button, normal, hover, pressed, disabled)) << button;
        EXPECT_TRUE(normal.empty());
        EXPECT_FALSE(custom_.IsToolbarButtonShown(1, button)) << button;
    }
}

TEST_F(VariantCustomisationTest, SizesAndColoursOfTheProductLine)
{
    EXPECT_EQ(custom_.GetBorderWidth(), 8);
    EXPECT_EQ(custom_.GetPadding(), 2);
    EXPECT_EQ(custom_.GetMargin(), 6);
    EXPECT_EQ(custom_.GetPanelAlpha(), 192);
    EXPECT_EQ(custom_.GetEditHintTextId(1), 186);
    std::int32_t width = 0;
    std::int32_t height = 0;
    ASSERT_TRUE(custom_.GetItemSize(width, height));
    EXPECT_EQ(width, 270);
    EXPECT_EQ(height, 158);
    std::uint32_t fill = 0, frame = 0, cell = 0;
    EXPECT_EQ(plugin_.GetThumbnailFillColor(fill), 0xFF0085C3u);
    EXPECT_EQ(fill, 0xFF0085C3u);
    EXPECT_EQ(plugin_.GetThumbnailFrameColor(frame), 0xFF005177u);
    EXPECT_EQ(plugin_.GetThumbnailCellColor(cell), 0xFF005177u);
    EXPECT_EQ(cell, 0xFF005177u);
}

// The machine simulator's product adapter is what the variant's switch needs.
TEST_F(VariantCustomisationTest, TheProductAdapterOfTheSimulatedMachineSwitchesPartitioningOn)
{
    ASSERT_TRUE(Platform::SetCurrentMachine(Platform::SimulatedMachine::Default()));
    EXPECT_FALSE(TestSystemInfo::HasProductAdapter());

    Platform::SimulatedMachine machine = Platform::SimulatedMachine::Default();
    ASSERT_TRUE(Simulators::GiveProductAdapter(machine));
    ASSERT_TRUE(Platform::SetCurrentMachine(machine));
    EXPECT_TRUE(TestSystemInfo::HasProductAdapter());
    plugin_.SetEnabled(true);
    EXPECT_TRUE(plugin_.IsEnabled());

    Platform::SimulatedMachine without = Simulators::MakeTwoMonitorMachine();
    EXPECT_FALSE(Simulators::GiveProductAdapter(without));
}

} // namespace
} // namespace Lumira
