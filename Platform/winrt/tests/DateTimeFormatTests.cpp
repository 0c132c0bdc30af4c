/*
 * Checks date and time formatting and parsing, both lenient and by exact pattern, against tables
 * of cultures, texts and values. Culture and At keep the table rows short, and the fixture pins
 * the clock, because a text that holds a time but no date takes the date of the current day.
 * Failed parses return an empty optional, whereas a pattern that is not supported throws from
 * formatting and parsing alike.
 */
#include "Platform/winrt/DateTimeFormat.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Platform {
namespace {

// Throws on an unknown name, so a mistyped table row fails with that name instead of dereferencing
// null. The empty name gives the invariant culture.
const CultureInfo& Culture(const char* name)
{
    const CultureInfo* culture = CultureInfo::Find(name);
    if (culture == nullptr) {
        throw std::logic_error(name);
    }
    return *culture;
}

// Fields left out are zero, meaning midnight. Ticks are 100 nanoseconds each, so 5'000'000 is half
// a second.
LocalDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ticks = 0)
{
    return LocalDateTime{y, mo, d, h, mi, s, ticks};
}

class DateTimeFormatTests : public Testing::PlatformTest {
protected:
    void SetUp() override
    {
        // 2031-06-15 10:00 local
        TestClock().SetLocalOffset(std::chrono::minutes(0));
        // With a local offset of zero, the UTC time set here is also the local time, so texts
        // without a date resolve to 2031-06-15.
        TestClock().SetUtcNow(At(2031, 6, 15, 10).ToTimePoint());
    }
};

// Each row is tested both ways: the formatted text must parse back to the same date. The rows with
// one-digit days and months show which cultures pad with zeros.
TEST_F(DateTimeFormatTests, ShortDateFollowsTheCulture)
{
    struct Case {
        const char* culture;
        LocalDateTime date;
        const char* text;
    };
    const Case cases[] = {
        {"en-US", At(2027, 12, 31), "12/31/2027"},
        {"en-US", At(2024, 3, 5), "3/5/2024"},
        {"de-DE", At(2027, 12, 31), "31.12.2027"},
        {"de-DE", At(2024, 3, 5), "05.03.2024"},
        {"fi-FI", At(2024, 3, 5), "5.3.2024"},
        {"", At(2024, 3, 5), "03/05/2024"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDateTime(c.date, "d", Culture(c.culture)), c.text) << c.culture;
        const auto parsed = ParseDateTime(c.text, Culture(c.culture));
        ASSERT_TRUE(parsed.has_value()) << c.text << " in " << c.culture;
        EXPECT_EQ(*parsed, c.date) << c.text << " in " << c.culture;
    }
}

TEST_F(DateTimeFormatTests, FormatUsesTheCurrentCultureByDefault)
{
    ASSERT_TRUE(SetCurrentCulture("de-DE"));
    EXPECT_EQ(FormatDateTime(At(2027, 12, 31), "d"), "31.12.2027");
}

// The culture sets the order of day and month, while the separator may vary: 31/12/2027 is good in
// de-DE and 12/31/2027 is not, as it would mean month 31.
TEST_F(DateTimeFormatTests, LenientDateParse)
{
    struct Case {
        const char* culture;
        const char* text;
        std::optional<LocalDateTime> expected;
    };
    // Two-digit years fall in different centuries: 27 becomes 2027 and 75 becomes 1975. In fi-FI,
    // 17.30 is read as a time because '.' is that culture's time separator. A date needs its year,
    // so 12/31 is refused.
    const Case cases[] = {
        {"en-US", " 12/31/2027 ", At(2027, 12, 31)},
        {"en-US", "31/12/2027", std::nullopt}, // month 31
        {"en-US", "2/30/2024", std::nullopt},
        {"en-US", "2/29/2024", At(2024, 2, 29)},
        {"en-US", "12-31-27", At(2027, 12, 31)},
        {"en-US", "1/1/75", At(1975, 1, 1)},
        {"en-US", "12/31/2027 5:30 PM", At(2027, 12, 31, 17, 30)},
        {"en-US", "12/31/2027 23:59:58", At(2027, 12, 31, 23, 59, 58)},
        {"en-US", "12/31/2027x", std::nullopt},
        {"en-US", "12/31", std::nullopt},
        {"en-US", "", std::nullopt},
        {"en-US", "warranty", std::nullopt},
        {"de-DE", "5.3.2024", At(2024, 3, 5)},
        {"de-DE", "31/12/2027", At(2027, 12, 31)},
        {"de-DE", "12/31/2027", std::nullopt},
        {"fi-FI", "2027-12-31", At(2027, 12, 31)},
        {"fi-FI", "31.12.2027 17.30", At(2027, 12, 31, 17, 30)},
        {"fi-FI", "17.30", At(2031, 6, 15, 17, 30)}, // a time alone is today's
        {"en-US", "25:00", std::nullopt},
        {"en-US", "17:0", At(2031, 6, 15, 17, 0)},
        {"en-US", "9:30", At(2031, 6, 15, 9, 30)},
        {"en-US", "17:", std::nullopt},
        {"id-ID", "17.30", At(2031, 6, 15, 17, 30)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseDateTime(c.text, Culture(c.culture)), c.expected) << "'" << c.text << "' in " << c.culture;
    }
}

TEST_F(DateTimeFormatTests, CustomPatternsFormat)
{
    struct Case {
        const char* culture;
        const char* pattern;
        LocalDateTime value;
        const char* text;
    };
    // Fractions are cut, not rounded: 1'299'999 ticks is 0.1299999 s, and ff gives 12. FFF drops
    // trailing zeros, and the point as well when nothing is left. The percent sign makes a single
    // d the day number instead of the standard short date. On the 12-hour clock hour 0 prints as
    // 12 and hour 17 as 5.
    const Case cases[] = {
        {"en-US", "HH:mm", At(2027, 1, 2, 7, 5), "07:05"},
        {"fi-FI", "HH:mm", At(2027, 1, 2, 7, 5), "07.05"}, // ':' is the culture's separator
        {"en-US", "h:mm tt", At(2027, 1, 2, 17, 30), "5:30 PM"},
        {"en-US", "h:mm tt", At(2027, 1, 2, 0, 15), "12:15 AM"},
        {"de-DE", "h.mm", At(2027, 1, 2, 17, 5), "5.05"},
        {"en-US", "MM-yyyy", At(2025, 7, 1), "07-2025"},
        {"en-US", "dd-MM-yyyy HH:mm:ss.ff ", At(2025, 7, 1, 9, 8, 7, 1'299'999), "01-07-2025 09:08:07.12 "},
        {"en-US", "yyMMdd-HHmmssfff", At(2027, 12, 31, 23, 59, 59, 1'234'567), "271231-235959123"},
        {"en-US", "yyyy'-'MM'-'dd\\THH", At(2027, 12, 31, 8), "2027-12-31T08"},
        {"en-US", "ss.FFF", At(2027, 1, 1, 0, 0, 9), "09"},
        {"en-US", "ss.FFF", At(2027, 1, 1, 0, 0, 9, 5'000'000), "09.5"},
        {"en-US", "%d", At(2027, 1, 4), "4"},
        {"fi-FI", "t", At(2027, 1, 4, 9, 3), "9.03"},
        {"en-US", "s", At(2027, 1, 4, 9, 3, 1), "2027-01-04T09:03:01"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDateTime(c.value, c.pattern, Culture(c.culture)), c.text) << c.pattern << " in " << c.culture;
    }
}

// Unlike the lenient parse, the text must fit the pattern exactly: HH needs two digits, a trailing
// space is refused, and ':' stands for the culture's own separator, so fi-FI takes 17.30 but not
// 17:30.
TEST_F(DateTimeFormatTests, ExactParse)
{
    struct Case {
        const char* culture;
        const char* pattern;
        const char* text;
        std::optional<LocalDateTime> expected;
    };
    // A pattern without a day yields the first of the month, as 07-2025 shows. The fraction is
    // scaled by its digits: 12 under ff is 0.12 s, or 1'200'000 ticks. With h, 12 AM is hour 0 and
    // 13 is out of range.
    const Case cases[] = {
        {"", "HH:mm", "07:30", At(2031, 6, 15, 7, 30)},
        {"", "HH:mm", "23:59", At(2031, 6, 15, 23, 59)},
        {"", "HH:mm", "24:00", std::nullopt},
        {"", "HH:mm", "12:60", std::nullopt},
        {"", "HH:mm", "7:30", std::nullopt},
        {"", "HH:mm", "07:30 ", std::nullopt},
        {"", "H:mm", "7:30", At(2031, 6, 15, 7, 30)},
        {"en-US", "h:mm tt", "5:30 pm", At(2031, 6, 15, 17, 30)},
        {"en-US", "h:mm tt", "12:05 AM", At(2031, 6, 15, 0, 5)},
        {"en-US", "h:mm tt", "13:05 PM", std::nullopt},
        {"fi-FI", "HH:mm", "17.30", At(2031, 6, 15, 17, 30)},
        {"fi-FI", "HH:mm", "17:30", std::nullopt},
        {"en-US", "MM-yyyy", "07-2025", At(2025, 7, 1)},
        {"en-US", "dd-MM-yyyy HH:mm:ss.ff", "01-07-2025 09:08:07.12", At(2025, 7, 1, 9, 8, 7, 1'200'000)},
        {"en-US", "yyMMdd-HHmmssfff", "271231-235959123", At(2027, 12, 31, 23, 59, 59, 1'230'000)},
        {"en-US", "d", "2/29/2023", std::nullopt},
        {"de-DE", "d", "29.02.2024", At(2024, 2, 29)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseDateTimeExact(c.text, c.pattern, Culture(c.culture)), c.expected)
            << "'" << c.text << "' as " << c.pattern << " in '" << c.culture << "'";
    }
}

TEST_F(DateTimeFormatTests, UnsupportedPatternsAreRefused)
{
    // Includes a quote that is never closed and a backslash with nothing after it to escape.
    for (const char* pattern : {"", "MMM yyyy", "dddd", "HH 'open", "x", "zz", "HH\\"}) {
        EXPECT_THROW((void)FormatDateTime(At(2027, 1, 1), pattern), std::invalid_argument) << pattern;
        // A bad pattern must throw here, not return an empty result, so callers can tell it from
        // text that does not match.
        EXPECT_THROW((void)ParseDateTimeExact("1", pattern), std::invalid_argument) << pattern;
    }
}

} // namespace
} // namespace Platform
