/*
 * Checks the help pages and about dialogs across light, dark and high contrast looks, along with
 * their texts and buttons. Contrast and theme are set before a page is built, since its first
 * pictures and border depend on them. One test instead switches contrast under an open page to
 * show which properties follow and which stay. Texts come from resources that a test supplies
 * before construction.
 */
#include "Norvik.AmporaClient/AboutDialog.xaml.h"
#include "Norvik.AmporaClient/AboutDialogDark.xaml.h"
#include "Norvik.AmporaClient/ContrastPage.xaml.h"
#include "Norvik.AmporaClient/HelpPage.xaml.h"
#include "Norvik.AmporaClient/HelpPageDark.xaml.h"
#include "Norvik.AmporaClient/Helpers/AppVersion.h"
#include "Norvik.AmporaClient/tests/BatteryPageTestSupport.h"
#include "Norvik.AmporaClient/tests/LookTestSupport.h"
#include "Platform/xaml/ContentDialog.h"

#include <gtest/gtest.h>

namespace Norvik::AmporaClient {
namespace {

using Platform::Xaml::ApplicationTheme;
using Platform::Xaml::Thickness;

class HelpAboutTest : public Testing::BatteryPageTest {
protected:
    void TearDown() override
    {
        // A test that stops at a failed assertion may leave its dialog open, and the open dialog
        // is shared between tests.
        if (auto* open = Platform::Xaml::ContentDialog::OpenDialog())
            open->Hide();
        BatteryPageTest::TearDown();
    }
    // Has to be called before the page under test is made. Contrast is set ahead of the
    // application start, so both are settled when the page reads them.
    void Theme(bool contrast, const char* scheme, bool dark)
    {
        Platform::Xaml::SetHighContrastForTest(contrast, scheme);
        StartApplication(dark ? ApplicationTheme::Dark : ApplicationTheme::Light);
    }
};

// The home page opens the twin of the theme; the scheme, when on, colours it in either theme.
TEST_F(HelpAboutTest, TheHelpIconStandsOutFromThePageAndTheBorderFollowsHighContrast)
{
    for (const auto& look : Testing::Looks) {
        SCOPED_TRACE(look.Name());
        Theme(look.Contrast(), look.scheme, look.darkTheme);
        std::unique_ptr<HelpPage> page;
        // Theme picks the class and the scheme picks the colours, so a light page class can still
        // have a dark background under a black scheme.
        if (look.darkTheme)
            page = std::make_unique<HelpPageDark>();
        else
            page = std::make_unique<HelpPage>();
        ASSERT_EQ(Testing::IsDark(page->Root()->Background()->Color), look.darkPage);
        const auto icon = page->Named("HelpIcon");
        // The three names differ only in case and underscore: white pages take Help_Icon.png, dark
        // pages under high contrast HelpIcon.png, and plain dark pages helpIcon.png.
        const char* expected = !look.darkPage     ? "/Image/Help_Icon.png"
                               : look.Contrast() ? "/Image/HelpIcon.png"
                                                 : "/Image/helpIcon.png";
        EXPECT_EQ(icon->StringOr("Source", ""), expected);
        EXPECT_TRUE(Testing::PictureStandsOut(*icon));
        for (const char* text : {"txtHelpMenu", "HelpICS", "ICSHelp"}) {
            const auto element = page->Named(text);
            EXPECT_TRUE(Testing::StandsOut(element->Foreground()->Color, Testing::ColourBehind(*element))) << text;
        }
        // High contrast gives a border of 2 on all sides in either theme; without it the border is
        // 0.
        EXPECT_EQ(page->ViewModel()->GridBorderThickness(), Thickness::Uniform(look.Contrast() ? 2 : 0));
    }
    Platform::Xaml::SetHighContrastForTest(false);
}

// Shows that the two properties react differently to the same switch: the icon path changes back
// at once, while the border of 2 stays for the life of the page.
TEST_F(HelpAboutTest, SwitchingHighContrastOffKeepsTheBorderUntilThePageIsMadeAnew)
{
    HelpPage page;
    Platform::Xaml::SetHighContrastForTest(true, "High Contrast Black");
    // The page hears of the switch through the dispatcher queue, so its view model is current only
    // after pumping.
    PumpUiThread();
    EXPECT_EQ(page.ViewModel()->HelpIconPath(), "/Image/HelpIcon.png");
    Platform::Xaml::SetHighContrastForTest(false);
    PumpUiThread();
    EXPECT_EQ(page.ViewModel()->HelpIconPath(), "/Image/Help_Icon.png");
    EXPECT_EQ(page.ViewModel()->GridBorderThickness(), Thickness::Uniform(2));
    // A page built after the switch starts from the present setting and so has no border.
    EXPECT_EQ(HelpPage().ViewModel()->GridBorderThickness(), Thickness::Uniform(0));
}

TEST_F(HelpAboutTest, TheHelpTextsComeFromTheResourcesAndTheDarkTwinKeepsItsOwnLetNorvikParagraph)
{
    // The two minimize texts have different keys and values, which makes a twin that reads the
    // other's key visible.
    Strings({{"txtHelpMenu", "Help"}, {"txtLetNorvikManageMyBatteryHealth", "Let Norvik"},
             {"txtMinimizeMyBatteryHealthHelp", "light minimize"}, {"txtMinimizeMyBatteryHelp", "dark minimize"}});
    HelpPage light;
    HelpPageDark dark;
    EXPECT_EQ(light.Named("txtHelpMenu")->Text(), "Help");
    EXPECT_EQ(light.Named("LetNorvikManageMyBattery")->Text(), "Let Norvik");
    EXPECT_EQ(light.Named("MinimizeMyBatteryHelp")->Text(), "light minimize");
    EXPECT_EQ(dark.Named("MinimizeMyBatteryHelp")->Text(), "dark minimize");
    // The dark page has its own paragraph here, so it must be neither the resource text nor empty.
    EXPECT_NE(dark.Named("LetNorvikManageMyBattery")->Text(), "Let Norvik");
    EXPECT_FALSE(dark.Named("LetNorvikManageMyBattery")->Text().empty());
    // A missing text leaves its block empty.
    EXPECT_EQ(light.Named("txtHelpSystemControl")->Text(), "");
}

TEST_F(HelpAboutTest, TheAboutDialogsPicturesFollowTheThemeAndHighContrast)
{
    struct Case {
        bool contrast;
        const char* scheme;
        bool dark;
        const char* battery;
        const char* shadow;
        const char* close;
    };
    // The last two rows differ only in theme. Under the black scheme the light theme takes the
    // dark battery and shadow, while the dark theme keeps the light ones; the close icon is white
    // in both.
    const Case cases[] = {
        {false, "", false, "/Image/LightVersionBattery.png", "/Image/batteryBottomShadow.png", "/Image/Close.png"},
        {true, "High Contrast White", false, "/Image/LightVersionBattery.png", "/Image/batteryBottomShadow.png",
         "/Image/Close.png"},
        {true, "High Contrast Black", false, "/Image/DarkVersionBattery.png", "/Image/batteryBottomShadowDarkVersion.png",
         "/Image/Close_White.png"},
        {true, "High Contrast Black", true, "/Image/LightVersionBattery.png", "/Image/batteryBottomShadow.png",
         "/Image/Close_White.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scheme) + (c.dark ? " dark" : ""));
        Theme(c.contrast, c.scheme, c.dark);
        ContrastPage dialog;
        EXPECT_EQ(dialog.Named("BatteryImage")->StringOr("Source", ""), c.battery);
        EXPECT_EQ(dialog.Named("BatteryBottomShadow")->StringOr("Source", ""), c.shadow);
        EXPECT_EQ(dialog.Named("CloseIcon")->StringOr("Source", ""), c.close);
    }
}

TEST_F(HelpAboutTest, TheAboutTextsShowTheVersionEvenWithoutItsLabel)
{
    // An empty version label must not hide the number; the separator is still written, so the text
    // begins with " : ".
    Strings({{"DisplayName", "Norvik Ampora"}, {"txtVersion", ""}, {"CloseText", "Close"}});
    AboutDialogDark dialog;
    EXPECT_EQ(dialog.Named("txt_Version")->Text(), " : " + Helpers::AppVersion::GetAppVersion());
    EXPECT_EQ(dialog.Named("Title")->Text(), "Norvik Ampora");
    EXPECT_EQ(dialog.Named("txtTitle")->Text(), "Norvik Ampora");
    EXPECT_EQ(dialog.Named("btnClose")->Content(), "Close");
}

TEST_F(HelpAboutTest, BothButtonsCloseEachFormOfTheDialog)
{
    // Each button gets a dialog of its own, since the first click already closes the one it
    // belongs to.
    for (const char* button : {"btnClose", "btncancel"}) {
        SCOPED_TRACE(button);
        auto dialog = std::make_shared<AboutDialog>();
        auto shown = dialog->ShowAsync();
        ASSERT_TRUE(dialog->IsOpen());
        dialog->Named(button)->UserClick();
        EXPECT_FALSE(dialog->IsOpen());
        // Closing must also complete the future, or a caller waiting for the dialog would never go
        // on.
        EXPECT_TRUE(shown.is_ready());
    }

    // The contrast form closes its own dialog element.
    auto contrast = std::make_shared<ContrastPage>();
    EXPECT_EQ(contrast->Root()->Name(), "AboutContrastDialog");
    auto shown = contrast->ShowAsync();
    contrast->Named("btnClose")->UserClick();
    EXPECT_FALSE(contrast->IsOpen());
}

} // namespace
} // namespace Norvik::AmporaClient
