/*
 * Pins the exact command-line switches built for the colour profile tool, both for loading a view
 * mode and for installing a calibration. Both builders put a plug-and-play identifier into the
 * text and return nothing when it fails the identifier check, so a malformed device text yields no
 * command at all. The switches are compared as whole strings, which fixes spacing and order too.
 */
#include "Vistrel/plugins/osd/IccToolSwitches.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

using IccToolSwitches::ViewModeLoad;

TEST(IccToolSwitches, EachLoadNamesItsSwitchAndTheModel)
{
    const struct {
        ViewModeLoad load;
        bool model;
        const char* text;
    } cases[] = {
        {ViewModeLoad::Srgb, true, "/lsrgb SDC416C 10 /displaymodel=SDC416C"},
        {ViewModeLoad::Srgb, false, "/lsrgb SDC416C 10"},
        {ViewModeLoad::SrgbPelto, false, "/lsrgbpelto SDC416C 10"},
        {ViewModeLoad::Generic, false, "/l SDC416C 10"},
        {ViewModeLoad::Pelto, false, "/lpelto SDC416C 10"},
        {ViewModeLoad::AllInOne, false, "/llbl SDC416C 10"},
        {ViewModeLoad::SecondAllInOne, true, "/lvarlo2 SDC416C 10 /displaymodel=SDC416C"},
    };
    // Comparing optionals makes a refused build a plain mismatch instead of an access to an empty
    // value.
    for (const auto& c : cases) {
        EXPECT_EQ(IccToolSwitches::ViewMode(c.load, "SDC416C", 10, c.model), std::optional<std::string>(c.text))
            << c.text;
    }
    // The lowest 32-bit mode must print in full. It is written as a subtraction because 2147483648
    // does not fit an int before the minus applies.
    EXPECT_EQ(IccToolSwitches::ViewMode(ViewModeLoad::Srgb, "NVKabcd", -2147483647 - 1, false),
              std::optional<std::string>("/lsrgb NVKabcd -2147483648"));
}

TEST(IccToolSwitches, OnlyThreeCapitalsAndFourHexDigitsAreAPnpId)
{
    // Exactly seven characters pass: six or eight fail, as do small letters in the first three, a
    // G among the digits, or a blank. The hex digits may be of either case, as in NVK0a0A.
    const std::pair<const char*, bool> cases[] = {
        {"SDC416C", true}, {"NVK0a0A", true}, {"SD\\C41", false}, {"sdc416c", false}, {"SDC416", false},
        {"SDC416CA", false}, {"SDC41G6", false}, {"S C416C", false}, {"SDC 16C", false}, {"", false},
        {"SDC416C\"", false}, {"1DC416C", false},
    };
    for (const auto& [text, valid] : cases) {
        EXPECT_EQ(IccToolSwitches::IsPnpId(text), valid) << text;
        EXPECT_EQ(IccToolSwitches::ViewMode(ViewModeLoad::Srgb, text, 1, false).has_value(), valid) << text;
    }
}

TEST(IccToolSwitches, EachCalibrationInstallNamesItsSwitchAndOnlyAPnpIdGoesIn)
{
    using IccToolSwitches::CalibrationInstall;
    const struct {
        CalibrationInstall install;
        bool model;
        const char* text;
    } cases[] = {
        {CalibrationInstall::ProductDisplay, false, "/i3 SDC416C"},
        {CalibrationInstall::SecondAllInOne, false, "/ivarlo2 SDC416C"},
        {CalibrationInstall::AllInOne, false, "/iwglbl SDC416C"},
        {CalibrationInstall::Pelto, false, "/iwgpelto SDC416C"},
        {CalibrationInstall::Generic, false, "/iwg SDC416C"},
        {CalibrationInstall::SrgbPelto, false, "/isrgbpelto SDC416C"},
        {CalibrationInstall::Srgb, true, "/isrgb SDC416C /displaymodel=SDC416C"},
    };
    // The model part is appended after the identifier and only when asked for, as the Srgb row
    // shows.
    for (const auto& c : cases) {
        EXPECT_EQ(IccToolSwitches::Calibration(c.install, "SDC416C", c.model), std::optional<std::string>(c.text))
            << c.text;
    }
    // A device text with a quote or a space would add switches of its own.
    for (const char* text : {"SDC416C\" /i3 X", "SDC 416C", "..\\x"}) {
        EXPECT_EQ(IccToolSwitches::Calibration(CalibrationInstall::Srgb, text, false), std::nullopt) << text;
    }
}

} // namespace
} // namespace Lumira
