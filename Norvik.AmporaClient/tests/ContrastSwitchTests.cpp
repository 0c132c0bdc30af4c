/*
 * Keeps a single dark page open while the white high contrast scheme is switched on and off, and
 * checks its colours and picture after each step. For each page the readings are first allowed to
 * finish, then the same set of checks runs three times: dark, white, dark again. The contrast
 * setting is shared by the whole test process, so the fixture switches it off at the end.
 */
#include "Norvik.AmporaClient/BatteryChargeManagerViewDark.xaml.h"
#include "Norvik.AmporaClient/BatteryStatusViewDark.xaml.h"
#include "Norvik.AmporaClient/tests/BatteryPageTestSupport.h"
#include "Norvik.AmporaClient/tests/LookTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace Norvik::AmporaClient {
namespace {

using Platform::Xaml::Page;

class ContrastSwitchTest : public Testing::BatteryPageTest {
protected:
    void TearDown() override
    {
        // Runs even when an assertion ends the test early, so later tests do not start under the
        // white scheme.
        Platform::Xaml::SetHighContrastForTest(false);
        BatteryPageTest::TearDown();
    }
};

// A dark page stays open while the user turns "High Contrast White" on and
// off again: the page, its texts and its picture follow each switch.
TEST_F(ContrastSwitchTest, ADarkPageOpenWhileTheWhiteSchemeComesAndGoesFollowsIt)
{
    struct Case {
        const char* page;
        std::function<std::shared_ptr<Page>()> open;
        const char* picture;
        const char* whitePicture; // the one for dark pages
        const char* blackPicture;
        std::vector<const char*> texts;
        // Null means that the page has no such card and the last check is skipped.
        const char* blackCard; // black in the dark theme without high contrast, if any
    };
    const Case cases[] = {
        {"battery status", [] { return std::make_shared<BatteryStatusViewDark>(); }, "MyBatteryImage",
         "/Image/MyBattery_white.png", "/Image/MyBattery_black.png",
         {"tb_BatteryStatus", "ChargeLevel_Text", "tb_ChargeLevel", "tb_SerialNumber"}, "ChargeLevel_Grid"},
        {"charge manager", [] { return std::make_shared<BatteryChargeManagerViewDark>(); },
         "BatteryChargeManagerViewlogo", "/Image/SmartBattery_Manager_white.png",
         "/Image/SmartBattery_Manager_black.png",
         {"BatteryChargeManagerMainPageText", "AboutBatteryChargeManagerText", "MaximizeMyBatterHealthText",
          "LetNorvikManageText"},
         nullptr},
    };
    OpenInProcessRoad();
    StartApplication(Platform::Xaml::ApplicationTheme::Dark);
    // Each round ends with high contrast off, so the next page again opens under the plain dark
    // theme.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        std::shared_ptr<Page> page;
        {
            // The notices object exists before the page is made and so can follow its loading from
            // the start. Waiting for it to settle keeps late readings from changing the page
            // during the colour checks.
            LoadingNotices notices;
            page = c.open();
            ASSERT_TRUE(PumpUntil([&] { return notices.Settled(); })) << "the readings did not end";
        }
        // Background, picture and text are checked together, since a page that changed only some
        // of them would be unreadable, for example white text on a white background.
        auto looks = [&](bool darkPage) {
            SCOPED_TRACE(darkPage ? "dark" : "white");
            EXPECT_EQ(Testing::IsDark(page->Root()->Background()->Color), darkPage);
            const auto picture = page->Named(c.picture);
            EXPECT_EQ(picture->StringOr("Source", ""), darkPage ? c.whitePicture : c.blackPicture);
            EXPECT_TRUE(Testing::PictureStandsOut(*picture));
            for (const char* text : c.texts) {
                const auto element = page->Named(text);
                EXPECT_TRUE(Testing::StandsOut(element->Foreground()->Color, Testing::ColourBehind(*element))) << text;
            }
        };
        looks(true);
        Platform::Xaml::SetHighContrastForTest(true, "High Contrast White");
        // Runs the work queued by the switch; the page object stays the same, so a change in looks
        // comes from the open page and not from a new one.
        PumpUiThread();
        looks(false);
        Platform::Xaml::SetHighContrastForTest(false);
        PumpUiThread();
        looks(true);
        // Standing out is not enough here: after the scheme has gone the card must be exactly
        // black again.
        if (c.blackCard) {
            EXPECT_EQ(page->Named(c.blackCard)->Background(),
                      Platform::Xaml::SolidColorBrush{Platform::Xaml::Colors::Black});
        }
    }
}

} // namespace
} // namespace Norvik::AmporaClient
