/*
 * Tests visiting the days of a week record, picking one by number, and the order in which they are
 * written to XML. The records carry each day's name as its start time, so a name paired with the
 * wrong member shows up as a wrong text. A walk can begin on Sunday or Monday, while the numbering
 * and the document begin on Sunday.
 */
#include "Norvik.AmporaClientLibrary/Helpers/PowerControl/PeakShiftRecords.h"
#include "Norvik.AmporaClientLibrary/Helpers/XmlHelper.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace Norvik::AmporaClientLibrary::Helpers {
namespace {

// Each day's Start holds its own name, so a walk shows which member it gave.
PowerControl::Data NamedWeek()
{
    PowerControl::Data week;
    week.Sunday.emplace().Timespan = PowerControl::Timespan{"Sunday", std::nullopt};
    week.Monday.emplace().Timespan = PowerControl::Timespan{"Monday", std::nullopt};
    week.Tuesday.emplace().Timespan = PowerControl::Timespan{"Tuesday", std::nullopt};
    week.Wednesday.emplace().Timespan = PowerControl::Timespan{"Wednesday", std::nullopt};
    week.Thursday.emplace().Timespan = PowerControl::Timespan{"Thursday", std::nullopt};
    week.Friday.emplace().Timespan = PowerControl::Timespan{"Friday", std::nullopt};
    week.Saturday.emplace().Timespan = PowerControl::Timespan{"Saturday", std::nullopt};
    return week;
}

TEST(WeekWalkTest, EachDayComesWithItsOwnMemberInEitherOrder)
{
    const std::vector<std::string> sundayFirst{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
    const std::vector<std::string> mondayFirst{"Monday", "Tuesday",  "Wednesday", "Thursday",
                                               "Friday", "Saturday", "Sunday"};
    const struct {
        Records::FirstDay first;
        // Refers to the two vectors above and does not copy them, so they must outlive the cases.
        const std::vector<std::string>& order;
    } cases[] = {{Records::FirstDay::Sunday, sundayFirst}, {Records::FirstDay::Monday, mondayFirst}};
    // Being const, the record also checks that a walk works on a week it may not change.
    const PowerControl::Data week = NamedWeek();
    for (const auto& c : cases) {
        std::vector<std::string> names;
        Records::ForEachDay(
            week,
            [&names](std::string_view name, const auto& day) {
                // Checks the pairing of name and member inside the walk; the names collected next
                // check the order alone.
                EXPECT_EQ(day->Timespan->Start, std::string(name));
                names.emplace_back(name);
            },
            c.first);
        EXPECT_EQ(names, c.order);
    }
}

TEST(WeekWalkTest, ADayIsFoundByItsNumberFromSundayAndNoEighthExists)
{
    PowerControl::Data week = NamedWeek();
    for (std::size_t day = 0; day < Records::DayNames.size(); ++day) {
        EXPECT_EQ(Records::DayOf(week, day)->Timespan->Start, std::string(Records::DayNames[day]));
    }
    // Numbers run from 0 for Sunday to 6 for Saturday, and 7 throws instead of wrapping round to
    // Sunday.
    EXPECT_THROW((void)Records::DayOf(week, 7), std::out_of_range);
    // DayOf gives access to the member itself and not to a copy, so resetting number 3 empties
    // week.Wednesday.
    Records::DayOf(week, 3).reset();
    EXPECT_FALSE(week.Wednesday);
}

TEST(WeekWalkTest, TheDocumentListsTheDaysSundayFirst)
{
    PowerControl::SetPeakShiftTimesInput request;
    request.Input.emplace().Data = NamedWeek();
    const std::string text = XmlHelper::SerializeToXmlString(request, TextEncoding::Utf8, true);
    std::size_t at = 0;
    for (const auto name : Records::DayNames) {
        // Each search starts where the previous day was found, so a day written too early is
        // missed and the assertion stops the test. The angle brackets matter, since the bare name
        // also appears as the text of Start.
        const auto found = text.find("<" + std::string(name) + ">", at);
        ASSERT_NE(found, std::string::npos) << name;
        at = found;
    }
}

} // namespace
} // namespace Norvik::AmporaClientLibrary::Helpers
