/*
 * Checks the battery status page in its light and dark twins, from the firmware and power values
 * fed in to the pictures, texts and colours shown. A test sets the health mode, power supply and
 * battery report, opens a page, and waits until its loading notices have closed before it looks.
 * Later reports reach an open page through the UI thread, so they are pumped before they are
 * checked. Opening the in-process road first is what gives the page its battery test results;
 * without it the health texts stay empty.
 */
#include "Norvik.AmporaClient/BatteryStatusView.xaml.h"
#include "Norvik.AmporaClient/BatteryStatusViewDark.xaml.h"
#include "Norvik.AmporaClient/Helpers/ThemeResources.h"
#include "Norvik.AmporaClient/tests/BatteryPageTestSupport.h"
#include "Norvik.AmporaClient/tests/LookTestSupport.h"
#include "Norvik.AmporaClientLibrary/PowerConstants.h"
#include "Platform/power/AggregateBattery.h"
#include "Platform/power/PowerManager.h"

#include <gtest/gtest.h>

namespace Norvik::AmporaClient {
namespace {

using AmporaClientLibrary::PowerConstants;
using Platform::Power::PowerSupplyStatus;
using Platform::Xaml::Visibility;

class BatteryStatusPageTest : public Testing::BatteryPageTest {
protected:
    void SetUp() override
    {
        BatteryPageTest::SetUp();
        // The texts are short and differ from each other, so a check also tells which resource was
        // used.
        Strings({{"txt_BatteryStatus_CurrentlyCharging", "Charging"},
                 {"txtReplacement", "Replace"},
                 {"txtBatteryRequiresService", "Service it"},
                 {"txtBatteryConditionWeak", "Weak"},
                 {"txtBatteryRequiresAttention", "Look at it"},
                 {"txtBatteryConditionUnknown", "Unknown"},
                 {"txtBatteryConditionNormal", "Normal"},
                 {"txtLetNorvikManageMyBatteryHealth", "Let Norvik manage"}});
    }
    void TearDown() override
    {
        // The power state belongs to the process and would otherwise carry over into the next
        // test.
        Platform::Power::ResetPowerForTest();
        BatteryPageTest::TearDown();
    }

    // Makes the page and runs the UI thread until its readings are over. The notices are listened
    // to before the page is made, because its loading may begin in the constructor. If the
    // readings do not end, the test is marked failed but the page is still returned.
    template <class P = BatteryStatusView>
    std::shared_ptr<P> Open()
    {
        LoadingNotices notices;
        auto page = std::make_shared<P>();
        EXPECT_TRUE(PumpUntil([&] { return notices.Settled(); })) << "the readings did not end";
        return page;
    }
    // An absent value stands for a battery that does not report that capacity; both may be given
    // as absent.
    static void Report(std::optional<std::int32_t> remaining, std::optional<std::int32_t> full)
    {
        Platform::Power::BatteryReport report;
        report.RemainingCapacityInMilliwattHours = remaining;
        report.FullChargeCapacityInMilliwattHours = full;
        report.Status = Platform::Power::BatteryStatus::Discharging;
        Platform::Power::SetAggregateBatteryReportForTest(report);
    }
    void FirmwareMode(std::string_view value)
    {
        // The firmware offers both modes whichever is in force, so only the current value differs
        // between rows.
        const std::vector<std::string> values{std::string(PowerConstants::maxHealthData),
                                              std::string(PowerConstants::letNorvikData)};
        HealthManagerValues(values, std::string(value));
    }
    static std::string Picture(const BatteryStatusView& page) { return page.Named("ChargeLevel_Image")->StringOr("Source", ""); }
    static bool NoteShown(const BatteryStatusView& page) { return page.Named("ChargingText")->Visibility() == Visibility::Visible; }
};

TEST_F(BatteryStatusPageTest, TheChargeLevelPictureAndNoteFollowTheReportThePowerSupplyAndTheMode)
{
    // The percentage is rounded first and the picture then takes the ten below: 49800 of 50000 is
    // 99.6, so 100, while 49700 is 99.4, so 99 and picture 90. 4500 gives 9 and picture 0; 52000
    // would be 104 and is held at 100. The note needs external power, less than 100 after
    // rounding, and a mode other than maximize.
    struct Case {
        const char* what;
        std::int32_t remaining, full;
        bool external;
        std::string_view mode;
        const char* picture;
        bool note;
    };
    const Case cases[] = {
        {"full on external power", 50000, 50000, true, PowerConstants::letNorvikData, "battery_level_100.png", false},
        {"full on battery", 50000, 50000, false, PowerConstants::letNorvikData, "battery_nocharging_100.png", false},
        {"99.6 % rounds to 100", 49800, 50000, true, PowerConstants::letNorvikData, "battery_level_100.png", false},
        {"99.4 % rounds to 99", 49700, 50000, true, PowerConstants::letNorvikData, "battery_level_90.png", true},
        {"95 % while maximize is in force", 47500, 50000, true, PowerConstants::maxHealthData, "battery_level_90.png", false},
        {"95 % in another mode", 47500, 50000, true, PowerConstants::letNorvikData, "battery_level_90.png", true},
        {"9 % on battery", 4500, 50000, false, PowerConstants::letNorvikData, "battery_nocharging_0.png", false},
        {"above full shows full", 52000, 50000, false, PowerConstants::letNorvikData, "battery_nocharging_100.png", false},
    };
    OpenInProcessRoad();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FirmwareMode(c.mode);
        Platform::Power::SetPowerSupplyStatusForTest(c.external ? PowerSupplyStatus::Adequate : PowerSupplyStatus::NotPresent);
        Report(c.remaining, c.full);
        // Mode, supply and report are all set before the page is made, so each row tests a first
        // reading.
        auto page = Open();
        EXPECT_EQ(Picture(*page), std::string("ms-appx:///Image/") + c.picture);
        EXPECT_EQ(NoteShown(*page), c.note);
        if (c.note) {
            EXPECT_EQ(page->Named("ChargingText")->Text(), "Charging");
        }
    }
}

TEST_F(BatteryStatusPageTest, AReportWithoutAUsableCapacityLeavesThePictureAndNote)
{
    OpenInProcessRoad();
    Platform::Power::SetPowerSupplyStatusForTest(PowerSupplyStatus::Adequate);
    // 40000 of 50000 is 80 %, the state that the unusable reports below must leave alone.
    Report(40000, 50000);
    auto page = Open();
    ASSERT_EQ(Picture(*page), "ms-appx:///Image/battery_level_80.png");
    const bool note = NoteShown(*page);
    // A full-charge capacity of 0 would divide by zero; absent capacities give nothing to show.
    for (auto [remaining, full] : {std::pair<std::optional<int>, std::optional<int>>{40000, 0},
                                   {std::nullopt, 50000}, {40000, std::nullopt}}) {
        // The supply is changed as well, so a report handled halfway would show up as a
        // no-charging picture.
        Platform::Power::SetPowerSupplyStatusForTest(PowerSupplyStatus::NotPresent);
        Report(remaining, full);
        PumpUiThread();
        EXPECT_EQ(Picture(*page), "ms-appx:///Image/battery_level_80.png");
        EXPECT_EQ(NoteShown(*page), note);
    }
    // A usable report later is shown, on the power supply of then.
    Report(10000, 50000);
    // 10000 of 50000 is 20 %. The supply is still the absent one set in the loop, hence the
    // no-charging picture.
    PumpUiThread();
    EXPECT_EQ(Picture(*page), "ms-appx:///Image/battery_nocharging_20.png");
    EXPECT_EQ(page->ViewModel()->RemainingBatteryPercentageText(), "20%");
}

TEST_F(BatteryStatusPageTest, TheChargingNoteIsDecidedAgainOnceTheModeIsRead)
{
    OpenInProcessRoad();
    FirmwareMode(PowerConstants::letNorvikData);
    Platform::Power::SetPowerSupplyStatusForTest(PowerSupplyStatus::Adequate);
    // 42500 of 50000 is 85 %: on external power and below full, so the mode alone decides about
    // the note.
    Report(42500, 50000);
    LoadingNotices notices;
    // Made directly and not through Open, which would pump the readings to their end before the
    // first check.
    auto page = std::make_shared<BatteryStatusView>();
    EXPECT_FALSE(NoteShown(*page)) << "before the read the mode is maximize";
    ASSERT_TRUE(PumpUntil([&] { return notices.Settled(); }));
    EXPECT_TRUE(NoteShown(*page));
    EXPECT_EQ(page->ViewModel()->BatteryMode(), "Let Norvik manage");
}

TEST_F(BatteryStatusPageTest, TheBatteryTestsVerdictGivesItsHealthLooks)
{
    struct Case {
        std::int32_t code;
        const char* status;
        bool warning;
        const char* text;
        const char* icon;
    };
    // The leading spaces of the first warning are part of the text the model gives. The last two
    // codes differ but must look the same: unknown, with no warning, text or icon.
    const Case cases[] = {
        {0x44, "Replace", true, "     Service it", "/Image/ReplacementIcon.png"},
        {0x30, "Weak", true, "Look at it", "/Image/ReplacementIcon.png"},
        {0x95, "Unknown", false, "", ""},
        {0x94, "Unknown", false, "", ""},
    };
    OpenInProcessRoad();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto page = Open();
        auto& model = *page->ViewModel();
        // Taken before the code is replaced, so the unknown rows can show that the brush was left
        // as it was.
        const auto background = model.BatteryHealthTextBackgroundBrush();
        // Overwrites the result of the page's own test run; the looks change only when the next
        // call works them out again.
        model.healthStatus = c.code;
        model.GetBatteryHealthStatus();
        EXPECT_EQ(model.BatteryHealthStatus(), c.status);
        EXPECT_EQ(model.IsWarningTextBoxVisible(), c.warning);
        EXPECT_EQ(model.BatteryReplacementWarning(), c.warning);
        EXPECT_EQ(model.BatteryHealthWarningText(), c.text);
        EXPECT_EQ(model.BatteryHealthWarningIconPath(), c.icon);
        EXPECT_EQ(page->Named("BatteryHealthWarningPanel")->Visibility(), c.warning ? Visibility::Visible : Visibility::Collapsed);
        // The unknown verdict keeps the text background the page's own test run gave it.
        if (!c.warning) {
            EXPECT_EQ(model.BatteryHealthTextBackgroundBrush(), background);
        }
    }
    // A new page, so the brush checked below comes from this verdict and not from a row of the
    // loop.
    auto page = Open();
    page->ViewModel()->healthStatus = 0x44;
    page->ViewModel()->GetBatteryHealthStatus();
    EXPECT_EQ(page->ViewModel()->ReplacementText(), "Replace");
    EXPECT_EQ(page->ViewModel()->BatteryHealthTextBackgroundBrush(),
              Helpers::ThemeBrush("BSV_BatteryHealthBackgroundBrushReplacement"));
}

// The default machine's battery record (5700 mAh of 11550 mV, 5420 mAh at the last full
// charge, 30 degrees, 87 cycles of a 300-cycle pack) as the page shows it after the test run.
TEST_F(BatteryStatusPageTest, InProcessTheDetailsAndHealthComeFromTheBatteryTest)
{
    OpenInProcessRoad();
    auto page = Open();
    const auto& model = *page->ViewModel();
    // 5700 mAh times 11.55 V is 65.835 Wh, shown as 65 because the fraction is dropped; rounding
    // would give 66.
    EXPECT_EQ(model.DesignCapacity(), "65 WHr");
    // 5420 of 5700 is 95.09 %, shown as 95.
    EXPECT_EQ(model.FullChargeCapacity(), "95%");
    // 30 degrees Celsius times 9/5 plus 32 is 86 Fahrenheit.
    EXPECT_EQ(model.Temperature(), "86°F (30.0°C)");
    EXPECT_EQ(model.SerialNumber(), "SN4C7A21190034");
    EXPECT_EQ(model.CycleCount(), "87/300");
    EXPECT_EQ(model.BatteryHealthStatus(), "Normal");
    EXPECT_FALSE(model.IsWarningTextBoxVisible());
}

TEST_F(BatteryStatusPageTest, OnTheAppServiceRoadTheHealthStaysEmpty)
{
    // No in-process road is opened here, which is the one difference from the test above.
    auto page = Open();
    EXPECT_EQ(page->ViewModel()->BatteryHealthStatus(), "");
    EXPECT_FALSE(page->ViewModel()->IsWarningTextBoxVisible());
}

// The home page opens the twin of the theme; the scheme, when on, colours it in either theme.
TEST_F(BatteryStatusPageTest, ThePictureStandsOutFromThePageAndTheBordersFollowHighContrastAndTheDarkTheme)
{
    const auto black = Platform::Xaml::SolidColorBrush{Platform::Xaml::Colors::Black};
    for (const auto& look : Testing::Looks) {
        SCOPED_TRACE(look.Name());
        // The look is applied and the application started again before the page is made, so that
        // the page takes its resources from this look.
        look.Apply();
        StartApplication(look.Theme());
        std::shared_ptr<BatteryStatusView> page;
        if (look.darkTheme)
            page = Open<BatteryStatusViewDark>();
        else
            page = Open();
        // Borders are 2 thick under high contrast or in the dark theme, and 0 otherwise.
        EXPECT_EQ(page->ViewModel()->GridBorderThickness(),
                  Platform::Xaml::Thickness::Uniform(look.Contrast() || look.darkTheme ? 2 : 0));
        // An assertion, since the picture expected below depends on whether the page really is
        // dark.
        ASSERT_EQ(Testing::IsDark(page->Root()->Background()->Color), look.darkPage);
        const auto picture = page->Named("MyBatteryImage");
        // The white picture goes on a dark page and the black one on a light page.
        EXPECT_EQ(picture->StringOr("Source", ""), look.darkPage ? "/Image/MyBattery_white.png" : "/Image/MyBattery_black.png");
        EXPECT_TRUE(Testing::PictureStandsOut(*picture));
        // The cards' texts too, on the black charge-level card of the dark twin as on the scheme's.
        for (const char* text : {"tb_BatteryStatus", "ChargeLevel_Text", "tb_ChargeLevel", "tb_SerialNumber"}) {
            const auto element = page->Named(text);
            EXPECT_TRUE(Testing::StandsOut(element->Foreground()->Color, Testing::ColourBehind(*element))) << text;
        }
        if (!look.Contrast()) { // under high contrast the scheme's card is black in the dark schemes anyway
            // Only the dark twin in the dark theme paints its charge-level card black.
            EXPECT_EQ(page->Named("ChargeLevel_Grid")->Background() == black, look.darkTheme);
            // The twin that does not belong to the theme is opened too: neither the light twin in
            // the dark theme nor the dark twin in the light theme may have the black card.
            std::shared_ptr<BatteryStatusView> other;
            if (look.darkTheme)
                other = Open();
            else
                other = Open<BatteryStatusViewDark>();
            EXPECT_NE(other->Named("ChargeLevel_Grid")->Background(), black);
        }
    }
    // High contrast is set for the whole process, so a scheme left on by the last look would
    // colour the pages of later tests.
    Platform::Xaml::SetHighContrastForTest(false);
}

TEST_F(BatteryStatusPageTest, ReportsAndPercentageChangesAfterThePageWentReachNothing)
{
    OpenInProcessRoad();
    auto page = Open();
    // Held weakly, so the test does not keep the model alive itself. That it expires with the page
    // shows that nothing else, such as a subscription, still owns it.
    std::weak_ptr<HelperViewModels::BatteryStatusHelperViewmodel> model = page->ViewModel();
    // A second page stays open so that the later report has a receiver: 30000 of 50000 must reach
    // it as 60 %, while the model that is gone is passed over.
    auto other = Open<BatteryStatusViewDark>();
    page.reset();
    EXPECT_TRUE(model.expired());
    Report(30000, 50000);
    PumpUiThread();
    EXPECT_EQ(other->ViewModel()->RemainingBatteryPercentageText(), "60%");
}

TEST_F(BatteryStatusPageTest, TheChangeModeLinkAsksItsTwinsHomePage)
{
    // Each twin has its own static event. A link that raised both would bring the counts to 2, and
    // one that raised the wrong twin's event twice would give 2 and 0.
    int light = 0, dark = 0;
    auto lightToken = BatteryStatusView::ChangeBatteryModeHyperLinkClicked.Add([&] { ++light; });
    auto darkToken = BatteryStatusViewDark::ChangeBatteryModeHyperLinkClicked.Add([&] { ++dark; });
    Open()->Named("ChangeBatteryMode")->UserClick();
    Open<BatteryStatusViewDark>()->Named("ChangeBatteryMode")->UserClick();
    EXPECT_EQ(light, 1);
    EXPECT_EQ(dark, 1);
}

} // namespace
} // namespace Norvik::AmporaClient
