/*
 * Checks a two-way conversion between numbers that hold a clock time as hour.minute and 12-hour
 * picker texts. The digits after the point are minutes, not a fraction of an hour, so 17.3 is
 * 17:30 and 9.05 is 9:05. Designators come from the constructor and are used for both writing and
 * reading. Missing input stays missing in both directions, while text that cannot be read as a
 * time throws.
 */
#include "Norvik.AmporaClient/Helpers/ComboBoxAmPmConverter.h"
#include "Platform/winrt/HResultError.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace Norvik::AmporaClient::Helpers {
namespace {

TEST(ComboBoxAmPmConverter, TimeNumbersBecomePickerTexts)
{
    const ComboBoxAmPmConverter converter("AM", "PM");
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        {17.3, "5:30 PM"}, {0, "12:00 AM"}, {12, "12:00 PM"}, {9.05, "9:05 AM"}, {0.29, "12:29 AM"},
        {11.3, "11:30 AM"}, {23.3, "11:30 PM"}, {12.3, "12:30 PM"}, {23.59, "11:59 PM"}, {10.6, "11:00 AM"},
    };
    // The value 10.6 means 10 hours and 60 minutes, so the minutes carry into the next hour and
    // give 11:00 AM.
    for (const auto& c : cases) {
        EXPECT_EQ(converter.Convert(c.value), std::optional<std::string>(c.expected)) << c.value;
    }
    EXPECT_EQ(converter.Convert(-1), std::nullopt);
    EXPECT_EQ(converter.Convert(std::nullopt), std::nullopt);
    EXPECT_EQ(converter.ConvertText("-1"), std::nullopt);
    EXPECT_EQ(converter.ConvertText("17.3"), std::optional<std::string>("5:30 PM"));
    // Text that is no number counts as 0 and so reads as midnight, unlike a negative number, which
    // yields no text.
    EXPECT_EQ(converter.ConvertText("abc"), std::optional<std::string>("12:00 AM"));
}

TEST(ComboBoxAmPmConverter, LocalisedDesignatorsAreUsedBothWays)
{
    const ComboBoxAmPmConverter converter("vorm.", "nachm.");
    EXPECT_EQ(converter.Convert(17.3), std::optional<std::string>("5:30 nachm."));
    EXPECT_EQ(converter.ConvertBack("5:30 nachm."), std::optional<double>(17.3));
    EXPECT_EQ(converter.ConvertBack("12:00 vorm."), std::optional<double>(0));
}

TEST(ComboBoxAmPmConverter, EveryHalfHourRoundTrips)
{
    const ComboBoxAmPmConverter converter("AM", "PM");
    for (int slot = 0; slot < 48; ++slot) {
        const int hour24 = slot / 2;
        char text[16];
        // Slot 35 gives hour 17 and minute 30, hence "5:30 PM"; slot 0 has 0 % 12 == 0 and is
        // written as 12.
        std::snprintf(text, sizeof text, "%d:%02d %s", hour24 % 12 == 0 ? 12 : hour24 % 12, slot % 2 * 30,
                      hour24 < 12 ? "AM" : "PM");
        const auto number = converter.ConvertBack(text);
        ASSERT_TRUE(number.has_value()) << text;
        EXPECT_EQ(converter.Convert(*number), std::optional<std::string>(text)) << text;
    }
    EXPECT_EQ(converter.ConvertBack("12:30 AM"), std::optional<double>(0.3));
}

TEST(ComboBoxAmPmConverter, TextThatIsNoTimeIsAFormatError)
{
    const ComboBoxAmPmConverter converter("AM", "PM");
    // Covers a wrong separator, an hour above 12, minute 60, a missing designator and trailing
    // text.
    for (const char* text : {"", "17.30", "13:00 PM", "5:60 AM", "5:30", "5:30 PM x"}) {
        EXPECT_THROW(converter.ConvertBack(text), Platform::HResultError) << text;
    }
    EXPECT_EQ(converter.ConvertBack(std::nullopt), std::nullopt);
}

} // namespace
} // namespace Norvik::AmporaClient::Helpers
