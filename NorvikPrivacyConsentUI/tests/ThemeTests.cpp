/*
 * Checks how the theme manager turns the host's JSON parameter into colours, texts and switches,
 * and how colour texts are parsed. A manager is built from one parameter string and then asked
 * through its getters; what is absent falls back to a default. Faulty input shows up as a line in
 * the error log, which the fixture's log collects, so several tests check both the value and the
 * number of lines.
 */
#include "NorvikConsentManager/tests/ConsentLog.h"
#include "NorvikPrivacyConsentUI/Common/AppThemeManager.h"
#include "NorvikPrivacyConsentUI/Common/Util.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace NorvikPrivacyConsentUI::Common {
namespace {

using NorvikConsentManager::Testing::ConsentLog;
using Platform::Xaml::Color;

Color Hex(const char* text) { return Util::ConvertColorFromHexString(text); }

class ThemeTest : public Platform::Testing::PlatformTest {
protected:
    ConsentLog log;
};

TEST_F(ThemeTest, ColourTextsReadAsOpaqueRgbAfterEveryHashIsRemoved)
{
    EXPECT_EQ(Hex("#0096d6"), (Color{255, 0, 150, 214}));
    EXPECT_EQ(Hex("##0096d6"), (Color{255, 0, 150, 214}));
    // Characters after the sixth digit are ignored: 00, 96 and d6 give 0, 150 and 214, and the
    // trailing ff does not become an alpha value.
    EXPECT_EQ(Hex("0096D6ff"), (Color{255, 0, 150, 214}));
    // Fewer than six digits, or a character that is not hexadecimal among them, throws instead of
    // giving a default colour.
    for (const char* bad : {"#fff", "", "#12345", "#12345g", "zz0000"})
        EXPECT_THROW(Hex(bad), std::invalid_argument) << bad;
}

TEST_F(ThemeTest, EveryGetterHasItsLightAndDarkDefault)
{
    struct Row {
        // A pointer to the getter lets one loop ask four managers for the same colour.
        Platform::Xaml::SolidColorBrush (AppThemeManager::*getter)() const;
        Color light;
        Color dark;
    };
    const Row rows[] = {
        {&AppThemeManager::GetDialogBackgroundColor, Hex("FFFFFF"), Hex("313131")},
        {&AppThemeManager::GetDialogBorderbrushColor, Hex("FFFFFF"), Hex("313131")},
        {&AppThemeManager::GetTextColor, Hex("000000"), Hex("FFFFFF")},
        {&AppThemeManager::GetRadiobuttonCircleBackgroundColor, Hex("FFFFFF"), Hex("FFFFFF")},
        {&AppThemeManager::GetRadioButtonCircleFillColor, Hex("0096d6"), Hex("0096D6")},
        {&AppThemeManager::GetHyperlinkColor, Hex("0096d6"), Hex("00b2ff")},
        {&AppThemeManager::GetManagedWarningTextColor, Color{255, 255, 0, 0}, Hex("d14152")},
        {&AppThemeManager::GetButtonBackgroundColor, Hex("0096d6"), Hex("0096d6")},
        {&AppThemeManager::GetButtonTextColor, Hex("FFFFFF"), Hex("FFFFFF")},
    };
    // An unknown theme name counts as light, and "dark" is recognised in whatever case it is
    // written.
    const AppThemeManager light(""), other(R"({"Theme":"Blue"})"), dark(R"({"Theme":"DARK"})"),
        mixed(R"({"Theme":"dArK"})");
    for (const auto& row : rows) {
        EXPECT_EQ((light.*row.getter)().Color, row.light);
        EXPECT_EQ((other.*row.getter)().Color, row.light);
        EXPECT_EQ((dark.*row.getter)().Color, row.dark);
        EXPECT_EQ((mixed.*row.getter)().Color, row.dark);
    }
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ThemeTest, OverridesWinInBothThemesAndAMalformedOneFallsBackWithOneLine)
{
    // The first override is valid and replaces the dark default. The second has only three digits,
    // so the getter logs it and returns the dark link colour, not the light one.
    AppThemeManager dark(R"({"Theme":"dark","UIElements":{"TextColor":"112233","HyperlinkColor":"#abc"}})");
    EXPECT_EQ(dark.GetTextColor().Color, (Color{255, 0x11, 0x22, 0x33}));
    EXPECT_EQ(dark.GetHyperlinkColor().Color, Hex("00b2ff"));
    EXPECT_EQ(log.ErrorsStartingWith("Error in GetHyperlinkColor() - "), 1u);
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(ThemeTest, AMemberOfTheWrongTypeMakesTheWholeParameterAbsent)
{
    // The switch is a string instead of a boolean, and that discards the valid "dark" beside it
    // too: the text colour is the light theme's black.
    const AppThemeManager manager(R"({"Theme":"dark","ShowMarketingQuestion":"false"})");
    EXPECT_TRUE(manager.GetShowMarketingQuestion());
    EXPECT_EQ(manager.GetTextColor().Color, Hex("000000"));
    EXPECT_EQ(log.ErrorsStartingWith("Error in SerializeJsonParamToAppTheme() - "), 1u);

    for (const char* broken : {"not json", "[1]", R"({"UIElements":"red"})", R"({"PreferenceText":3})"})
        EXPECT_FALSE(AppThemeManager(broken).Theme()) << broken;
}

TEST_F(ThemeTest, SwitchesAreTrueUnlessTheParameterSaysOtherwise)
{
    // A null member counts as absent, and names are case-sensitive, so the lower-case
    // showMarketingQuestion has no effect.
    const AppThemeManager none(""), some(R"({"ShowSupportQuestion":false,"ShowProductQuestion":null,"showMarketingQuestion":false})");
    EXPECT_TRUE(none.GetShowSupportQuestion());
    EXPECT_TRUE(none.GetShowSendInformationOutsideCountryQuestion());
    EXPECT_FALSE(some.GetShowSupportQuestion());
    EXPECT_TRUE(some.GetShowProductQuestion());
    EXPECT_TRUE(some.GetShowMarketingQuestion());
}

TEST_F(ThemeTest, TextsComeFromTheParameterUnlessEmpty)
{
    const AppThemeManager none(""), empty(R"({"PreferenceText":""})"),
        own(R"({"PreferenceText":"Pick","DoneButtonText":"Close"})");
    EXPECT_EQ(none.GetDoneButtonText(), "Done");
    // An empty text counts as not given, so the resource text is used and the label never ends up
    // blank.
    EXPECT_EQ(empty.GetPreferenceText(), Util::GetResource("ChoosePreference/Text"));
    EXPECT_FALSE(empty.GetPreferenceText().empty());
    EXPECT_EQ(own.GetPreferenceText(), "Pick");
    EXPECT_EQ(own.GetDoneButtonText(), "Close");
}

} // namespace
} // namespace NorvikPrivacyConsentUI::Common
