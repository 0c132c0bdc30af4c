/*
 * Checks the two one-way converters that turn schedule data into display text: English day names
 * into supplied labels, and interval text into a font weight. Both raise E_NOTIMPL when asked to
 * convert back.
 */
#include "Norvik.AmporaClient/Helpers/DayOfWeekLocalisationConverter.h"
#include "Norvik.AmporaClient/Helpers/FontWeightConverter.h"
#include "Platform/winrt/HResultError.h"

#include <gtest/gtest.h>

namespace Norvik::AmporaClient::Helpers {
namespace {

TEST(DayOfWeekLocalisationConverter, EnglishNamesOnlyAndCaseSensitive)
{
    // Labels are ordered from Sunday, so "Wednesday" picks index 3, "Mi".
    const DayOfWeekLocalisationConverter converter({"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"});
    struct Case {
        const char* value;
        const char* expected;
    } cases[] = {{"Sunday", "So"}, {"Wednesday", "Mi"}, {"Saturday", "Sa"},
                 {"sunday", ""},   {"", ""},            {"Sun", ""}};
    for (const auto& c : cases) EXPECT_EQ(converter.Convert(c.value), c.expected) << c.value;
}

TEST(FontWeightConverter, EmptyCellIsThin)
{
    const FontWeightConverter converter;
    // The match is on the whole text: a single "-" stays Normal.
    EXPECT_EQ(converter.Convert("--"), "Thin");
    EXPECT_EQ(converter.Convert("3"), "Normal");
    EXPECT_EQ(converter.Convert("-"), "Normal");
}

TEST(OneWayConverters, ConvertBackIsNotImplemented)
{
    const auto expectNotImpl = [](auto&& call) {
        try {
            call();
            // Reached only when the call returns without an error; an error of another type would
            // leave the lambda and fail the test.
            ADD_FAILURE() << "no error";
        } catch (const Platform::HResultError& e) {
            EXPECT_EQ(e.Code(), E_NOTIMPL);
        }
    };
    expectNotImpl([] { FontWeightConverter().ConvertBack("Thin"); });
    expectNotImpl([] { DayOfWeekLocalisationConverter(std::array<std::string, 7>{}).ConvertBack("So"); });
}

} // namespace
} // namespace Norvik::AmporaClient::Helpers
