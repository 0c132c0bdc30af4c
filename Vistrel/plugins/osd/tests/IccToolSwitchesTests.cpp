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
    for (const auto& c : cases) {
        EXPECT_EQ(IccToolSwitches::ViewMode(c.load, "SDC416C", 10, c.model), std::optional<std::string>(c.text))
            << c.text;
    }
    EXPECT_EQ(IccToolSwitches::ViewMode(ViewModeLoad::Srgb, "NVKabcd", -2147483647 - 1, false),
              std::optional<std::string>("/lsrgb NVKabcd -2147483648"));
}

TEST(IccToolSwitches, OnlyThreeCapitalsAndFourHexDigitsAreAPnpId)
{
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

} // namespace
} // namespace Lumira
