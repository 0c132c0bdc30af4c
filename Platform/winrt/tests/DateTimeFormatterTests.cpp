/*
 * Checks how a formatter picks its language and clock, and that it formats short times. The
 * languages passed in are tried in order, and the current culture decides when none of them is
 * known. A template other than the supported one raises an HResultError.
 */
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/DateTimeFormatter.h"
#include "Platform/winrt/HResultError.h"

#include <gtest/gtest.h>

namespace Platform::WinRT {
namespace {

class DateTimeFormatterTests : public Testing::PlatformTest {};

TEST_F(DateTimeFormatterTests, ResolvesTheFirstKnownLanguageElseTheUsersCultureAndItsClock)
{
    struct Case {
        const char* current;
        std::vector<std::string> languages;
        const char* resolved;
        std::string_view clock;
    };
    // For {"xx", "de"} the unknown xx is skipped and de resolves to de-DE, with a 24-hour clock.
    // "US" is no language, so the current culture stands in. Matching ignores case, as en-us
    // shows.
    const Case cases[] = {
        {"en-US", {"US"}, "en-US", ClockIdentifiers::TwelveHour},
        {"de-DE", {"US"}, "de-DE", ClockIdentifiers::TwentyFourHour},
        {"en-US", {"xx", "de"}, "de-DE", ClockIdentifiers::TwentyFourHour},
        {"de-DE", {"en-us"}, "en-US", ClockIdentifiers::TwelveHour},
        {"en-US", {"he"}, "he", ClockIdentifiers::TwentyFourHour},
        {"fi-FI", {}, "fi-FI", ClockIdentifiers::TwentyFourHour},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        ASSERT_TRUE(SetCurrentCulture(c.current));
        DateTimeFormatter formatter("shorttime", c.languages);
        EXPECT_EQ(formatter.ResolvedLanguage(), c.resolved);
        EXPECT_EQ(formatter.Clock(), c.clock);
        // A second formatter for the resolved language agrees.
        EXPECT_EQ(DateTimeFormatter("shorttime", {formatter.ResolvedLanguage()}).Clock(), c.clock);
    }
}

TEST_F(DateTimeFormatterTests, FormatsTheShortTimeOfItsCultureAndRefusesOtherTemplates)
{
    const LocalDateTime at{2026, 1, 1, 17, 30, 0, 0};
    EXPECT_EQ(DateTimeFormatter("shorttime", {"en-US"}).Format(at), "5:30 PM");
    EXPECT_EQ(DateTimeFormatter("shorttime", {"fi-FI"}).Format(at), "17.30");
    // Caught by hand because the error code matters, not just the type.
    try {
        DateTimeFormatter("longdate", {"en-US"});
        FAIL() << "no error";
    } catch (const HResultError& error) {
        EXPECT_EQ(error.Code(), E_INVALIDARG);
    }
}

} // namespace
} // namespace Platform::WinRT
