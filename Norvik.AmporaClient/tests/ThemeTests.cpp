/*
 * Checks the brushes that code looks up by key against the resources of a running app. The app is
 * started once and moved from case to case, so each row sets both the theme and the contrast flag
 * before it looks anything up. A second part compares one brush between light and dark.
 */
#include "Norvik.AmporaClient/Helpers/ThemeConstants.h"
#include "Norvik.AmporaClient/tests/AppTestSupport.h"
#include "Platform/xaml/AccessibilitySettings.h"

#include <gtest/gtest.h>

namespace Norvik::AmporaClient::Testing {
namespace {

using Helpers::ThemeConstants;
using namespace Platform::Xaml;

class ThemeTest : public AppFixture<ShellTest> {};

TEST_F(ThemeTest, EveryKeyCodeLooksUpIsABrushOfTheThemeInForce)
{
    struct Case {
        const char* name;
        ApplicationTheme theme;
        bool highContrast;
        Color text;
    };
    const Case cases[] = {
        {"light", ApplicationTheme::Light, false, {0xFF, 0x1A, 0x1A, 0x1A}},
        {"dark", ApplicationTheme::Dark, false, Colors::White},
        {"high contrast over light", ApplicationTheme::Light, true, Colors::White},
        {"high contrast over dark", ApplicationTheme::Dark, true, Colors::White},
    };
    auto app = StartApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->RequestedTheme(c.theme);
        SetHighContrastForTest(c.highContrast);
        for (const auto key : ThemeConstants::BrushKeys) {
            // An EXPECT that names its key lets one missing brush be reported while the remaining
            // keys and rows are still checked.
            EXPECT_TRUE(app->Resources().TryBrush(key)) << key;
        }
        EXPECT_EQ(app->Resources().BrushOf(ThemeConstants::SCTextColor).Color, c.text);
    }
    // The light and dark mode panels differ, so a selection shows in both.
    SetHighContrastForTest(false);
    // The loop's last row leaves dark with high contrast on, so both are set anew before the two
    // panels are compared.
    app->RequestedTheme(ApplicationTheme::Light);
    const auto lightOn = app->Resources().BrushOf(ThemeConstants::SCModeStackPanelBackgroundOn);
    app->RequestedTheme(ApplicationTheme::Dark);
    EXPECT_NE(app->Resources().BrushOf(ThemeConstants::SCModeStackPanelBackgroundOn), lightOn);
}

} // namespace
} // namespace Norvik::AmporaClient::Testing
