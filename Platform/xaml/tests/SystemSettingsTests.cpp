/*
 * Checks that changes to high contrast, theme and text scale reach the handlers of settings
 * objects that are still alive, and that handlers already see the new value. Each test subscribes
 * first, then changes the setting through a test function and compares what the handler recorded.
 */
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/xaml/AccessibilitySettings.h"
#include "Platform/xaml/UISettings.h"

#include <thread>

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
        // This object and its token go out of scope before the switch, so a "gone" entry in `seen`
        // would mean a dead object was notified.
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
    // Counts only calls in which the listener already reports Dark, so an event raised before the
    // value changes would leave the count at 0.
    auto token =
        listener.ThemeChanged().Add([&](ThemeListener& l) { changes += l.CurrentTheme() == ApplicationTheme::Dark; });
    SetApplicationThemeForTest(ApplicationTheme::Dark);
    EXPECT_EQ(changes, 1);
}

TEST_F(SystemSettingsTest, TextScaleChangesReachLiveUISettingsOffTheCallersThreadWithinTheSystemsRange)
{
    UISettings settings;
    EXPECT_EQ(settings.TextScaleFactor(), 1.0);
    std::vector<double> seen;
    bool onCaller = false;
    const auto caller = std::this_thread::get_id();
    auto token = settings.TextScaleFactorChanged().Add([&](UISettings& s) {
        seen.push_back(s.TextScaleFactor());
        onCaller = onCaller || std::this_thread::get_id() == caller;
    });
    {
        UISettings gone;
        auto goneToken = gone.TextScaleFactorChanged().Add([&](UISettings&) { seen.push_back(-1); });
    }
    // 1.5 passes unchanged, 9 is cut to 2.25 and 0.5 is raised to 1.0.
    SetTextScaleFactorForTest(1.5);
    SetTextScaleFactorForTest(9);
    SetTextScaleFactorForTest(0.5);
    // The handlers run on another thread, yet `seen` is read straight away, so each set call has
    // to return only after they have finished.
    EXPECT_EQ(seen, (std::vector<double>{1.5, 2.25, 1.0}));
    EXPECT_FALSE(onCaller);
}

} // namespace
} // namespace Platform::Xaml
