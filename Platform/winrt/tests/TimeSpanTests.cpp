/*
 * Checks how ParseTimeSpanExact reads text against a list of format strings: which forms fit,
 * which are refused, and that no format applies beyond those passed in.
 */
#include "Platform/winrt/TimeSpan.h"
#include "Platform/winrt/HResultError.h"

#include <gtest/gtest.h>

#include <string>

namespace Platform {
namespace {

using std::chrono::hours;
using std::chrono::minutes;

TEST(TimeSpanParse, ShortFormsGiveHoursAndMinutes)
{
    struct Case {
        const char* text;
        TimeSpan expected;
    } cases[] = {
        {"17:00", hours(17)}, {"10:00", hours(10)}, {"9", hours(9)},
        {"7:5", hours(7) + minutes(5)}, {"0", TimeSpan::zero()}, {"23:59", hours(23) + minutes(59)},
    };
    for (const auto& c : cases) {
        // The C++ literal "h\\:m" is the text h\:m, where the backslash makes the colon a literal.
        // "9" has no colon and needs "%h"; "7:5" needs the second format.
        EXPECT_EQ(ParseTimeSpanExact(c.text, {"%h", "h\\:m"}), c.expected) << c.text;
    }
}

TEST(TimeSpanParse, TextFittingNoFormatIsAFormatError)
{
    for (const char* text : {"17.30", "25:00", "12:60", "", ":30", "12:", "123", "1:234", " 9", "9 ", "-1", "+9"}) {
        try {
            ParseTimeSpanExact(text, {"%h", "h\\:m"});
            ADD_FAILURE() << "parsed: " << text;
        } catch (const HResultError& e) {
            // HRESULT is signed and this code has its top bit set, so both sides are compared as
            // unsigned.
            EXPECT_EQ(static_cast<std::uint32_t>(e.Code()), 0x80131537u) << text;
        }
    }
}

TEST(TimeSpanParse, OnlyTheGivenFormatsApply)
{
    EXPECT_THROW(ParseTimeSpanExact("7:05", {"%h"}), HResultError);
    EXPECT_THROW(ParseTimeSpanExact("7", {"h\\:m"}), HResultError);
}

} // namespace
} // namespace Platform
