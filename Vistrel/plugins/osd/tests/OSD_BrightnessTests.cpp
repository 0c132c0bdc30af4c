/*
 * Checks how brightness is read, set and stepped over two roads: the discrete levels of a WMI
 * panel, shown as percentages, and a monitor code over DDC. A test prepares the WMI or DDC double
 * first, then hands both doubles and the product to Init, and finally compares the returned
 * numbers with what the doubles recorded. The doubles exist only after Build, which SetUp calls
 * with a single default monitor.
 */
#include "Vistrel/plugins/osd/OSD_Brightness.h"

#include "Vistrel/plugins/osd/tests/OsdFixture.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

using Testing::First;
using Testing::MonitorCode;

class OSD_BrightnessTest : public Testing::OsdTest {
protected:
    void SetUp() override { Build({{}}); }

    OSD_Brightness& WmiPanel(std::vector<std::int32_t> levels)
    {
        wmi_->supported = true;
        wmi_->levels = std::move(levels);
        brightness_.Init(ddc_, wmi_, product_);
        return brightness_;
    }

    OSD_Brightness brightness_;
};

TEST_F(OSD_BrightnessTest, FiveWmiLevelsReadAsPercentagesAndTheNearestWins)
{
    auto& brightness = WmiPanel({100, 20, 40, 10, 70}); // sorted first
    std::vector<std::int32_t> percentages;
    ASSERT_TRUE(brightness.GetSupportedValues(First, &percentages));
    EXPECT_EQ(percentages, (std::vector<std::int32_t>{0, 25, 50, 75, 100}));
    // Five sorted levels lie 25 % apart, so a read gives the index of the nearest level times 25:
    // 45 is nearest to 40, index 2, hence 50. A level of 30 is equally far from 20 and 40; the
    // lower one wins and gives 25.
    const struct {
        std::int32_t level;
        std::int32_t percent;
    } reads[] = {{10, 0}, {20, 25}, {40, 50}, {45, 50}, {70, 75}, {100, 100}, {30, 25}};
    for (const auto& r : reads) {
        wmi_->level = r.level;
        std::int32_t minimum = -1, maximum = -1;
        EXPECT_EQ(brightness.GetBrightness(First, minimum, maximum), r.percent) << r.level;
        EXPECT_EQ(minimum, 0);
        EXPECT_EQ(maximum, 100);
    }
    brightness.SetBrightness(First, 60);
    EXPECT_EQ(wmi_->set, std::vector<std::int32_t>{40}); // 50 % is nearer than 75 %
    EXPECT_TRUE(ddc_->Writes().empty());
}

TEST_F(OSD_BrightnessTest, OneLevelIsAHundredAndNoneLeavesTheRawLevel)
{
    auto& single = WmiPanel({30});
    EXPECT_EQ(single.PercentToLevel(100), 30);
    EXPECT_EQ(single.PercentToLevel(10), 30);
    OSD_Brightness empty;
    wmi_->levels.clear();
    empty.Init(ddc_, wmi_, product_);
    wmi_->level = 37;
    std::int32_t minimum = 0, maximum = 0;
    EXPECT_EQ(empty.GetBrightness(First, minimum, maximum), 37);
    EXPECT_EQ(empty.PercentToLevel(64), 64);
}

TEST_F(OSD_BrightnessTest, WmiStepsMoveOneLevelAndStopAtTheEnds)
{
    auto& brightness = WmiPanel({10, 20, 40, 70, 100});
    wmi_->level = 100;
    brightness.StepUp(First, 10);
    wmi_->level = 10;
    brightness.StepDown(First, 10);
    EXPECT_TRUE(wmi_->set.empty());
    // The amount asked for does not matter on a panel with levels: 30 from level 10 moves to the
    // next level, 20, and not to 40.
    brightness.StepUp(First, 30);
    EXPECT_EQ(wmi_->level, 20);
    wmi_->level = 55; // not a level: down goes to the highest
    brightness.StepDown(First, 5);
    EXPECT_EQ(wmi_->level, 100);
}

TEST_F(OSD_BrightnessTest, MonitorStepsStopAtTheRangeAndClamp)
{
    // 98 + 10 would be 108 and is clamped to the maximum of 100; further down, 3 - 10 is clamped
    // to 0.
    ddc_->SetCode(First, 16, MonitorCode{0, 100, 98});
    brightness_.Init(ddc_, wmi_, product_);
    brightness_.StepUp(First, 10);
    EXPECT_EQ(ddc_->Writes(), (std::vector<Testing::DdcCall>{{First, 16, 100}}));
    brightness_.StepUp(First, 10);
    EXPECT_EQ(ddc_->Writes().size(), 1u); // at the maximum nothing is written
    ddc_->SetCode(First, 16, MonitorCode{0, 100, 3});
    brightness_.StepDown(First, 10);
    EXPECT_EQ(ddc_->Writes().back(), (Testing::DdcCall{First, 16, 0}));
}

TEST_F(OSD_BrightnessTest, TheMarloMonitorStepsItsOwnCode)
{
    ddc_->SetModel(First, "Marlo 27");
    // For this model the step goes to code 229 instead of 16. At 0 a step down writes nothing;
    // from 50 a step of 5 writes 45.
    ddc_->SetCode(First, 229, MonitorCode{0, 50, 0});
    brightness_.Init(ddc_, wmi_, product_);
    brightness_.StepDown(First, 5);
    EXPECT_TRUE(ddc_->Writes().empty());
    ddc_->SetCode(First, 229, MonitorCode{0, 50, 50});
    brightness_.StepDown(First, 5);
    EXPECT_EQ(ddc_->Writes(), (std::vector<Testing::DdcCall>{{First, 229, 45}}));
}

TEST_F(OSD_BrightnessTest, WithoutAnyRoadNothingIsReadOrWritten)
{
    brightness_.Init(ddc_, wmi_, product_);
    std::int32_t minimum = 0, maximum = 0;
    EXPECT_EQ(brightness_.GetBrightness(First, minimum, maximum), 0);
    EXPECT_FALSE(brightness_.GetSupportedValues(First, nullptr));
    brightness_.SetBrightness(First, 40);
    brightness_.StepUp(First, 5);
    EXPECT_TRUE(ddc_->Writes().empty());
}

} // namespace
} // namespace Lumira
