#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/xaml/AccessibilitySettings.h"

#include <gtest/gtest.h>

namespace Platform::Xaml {
namespace {

class SystemSettingsTest : public Platform::Testing::PlatformTest {};

TEST_F(SystemSettingsTest, HighContrastChangesReachOnlyLiveSettingsObjects)
{
    AccessibilitySettings settings;
    EXPECT_FALSE(settings.HighContrast());
    std::vector<std::string> seen;
    auto token =
        settings.HighContrastChanged().Add([&](AccessibilitySettings& s) { seen.push_back(s.HighContrastScheme()); });
    {
        AccessibilitySettings gone;
        auto goneToken = gone.HighContrastChanged().Add([&](AccessibilitySettings&) { seen.push_back("gone"); });
    }
    SetHighContrastForTest(true, "High Contrast White");
    EXPECT_TRUE(settings.HighContrast());
    EXPECT_EQ(seen, std::vector<std::string>{"High Contrast White"});
}

TEST_F(SystemSettingsTest, ThemeChangesReachTheListener)
{
    ThemeListener listener;
    EXPECT_EQ(listener.CurrentTheme(), ApplicationTheme::Light);
    int changes = 0;
    auto token =
        listener.ThemeChanged().Add([&](ThemeListener& l) { changes += l.CurrentTheme() == ApplicationTheme::Dark; });
    SetApplicationThemeForTest(ApplicationTheme::Dark);
    EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace Platform::Xaml
