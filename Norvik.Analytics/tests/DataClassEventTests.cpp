/*
 * Checks how a filled record becomes event JSON, and which text values pass validation before
 * that. DataClassJsonSerializer sorts the fields, leaves out absent ones and keys the rest by
 * field id; JsonHelper::Escape prepares the text; DataClassValidators compares text lengths with
 * the declared varchar size. The fixture fixes the clock, because the DT member holds the local
 * time and the expected texts are compared whole.
 */
#include "Norvik.Analytics/DataClasses/DataClassExceptions.h"
#include "Norvik.Analytics/DataClasses/DataClassJsonSerializer.h"
#include "Norvik.Analytics/DataClasses/DataClassValidators.h"
#include "Norvik.Analytics/DataClasses/JsonHelper.h"
#include "Norvik.Analytics/DataClasses/PeakShiftTempDataClasses.h"
#include "Norvik.Analytics/tests/TestDataClasses.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Norvik::Analytics {
namespace {

using namespace std::chrono_literals;
using Testing::MixedRecord;
using Testing::TextRecord;

// Gives the tests a fixed local time and a record with just its required fields set.
class DataClassEvent : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        // 2 March 2024, 14:05:09 UTC, one hour ahead locally.
        TestClock().SetUtcNow(Platform::SystemTime{std::chrono::sys_days{std::chrono::March / 2 / 2024} + 13h + 5min + 9s});
        // 13:05:09 UTC plus 60 minutes is 14:05:09 local time, which appears as 20240302T140509 in
        // the expected events.
        TestClock().SetLocalOffset(60min);
    }

    // Fills the four fields that may not be empty and leaves the five EventPar fields unset.
    static PeakShiftTempDataClasses Required()
    {
        PeakShiftTempDataClasses record;
        record.EventId = "id";
        record.EventCategory = "cat";
        record.EventType = "type";
        record.EventName = "name";
        return record;
    }
};

TEST_F(DataClassEvent, RequiredFieldsOnlyGiveSixMembersInOrder)
{
    // Unset nullable fields vanish altogether; they are not written as null.
    EXPECT_EQ(DataClassJsonSerializer::ToJson(Required()),
              R"({"V":"1.0","DT":"20240302T140509","1":"id","2":"cat","3":"type","4":"name"})");
}

TEST_F(DataClassEvent, EmptyNullableTextIsLeftOutAndEmptyRequiredTextFails)
{
    auto record = Required();
    record.EventPar1 = "p1";
    record.EventPar3 = "";
    record.EventPar5 = "p5";
    // The keys are field ids, not positions: EventPar5 stays "9" although 6, 7 and 8 are left out.
    // The empty EventPar3 is treated like an unset one.
    EXPECT_EQ(DataClassJsonSerializer::ToJson(record),
              R"({"V":"1.0","DT":"20240302T140509","1":"id","2":"cat","3":"type","4":"name","5":"p1","9":"p5"})");
    // The field is not nullable, so an empty text is an error here. The message uses the property
    // name EventName, not the declared name eventname.
    record.EventName = "";
    try {
        DataClassJsonSerializer::ToJson(record);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Property EventName cannot be null or empty");
    }
}

TEST_F(DataClassEvent, SortsByOrderAndSkipsTheCommaWhenTheFirstIsLeftOut)
{
    MixedRecord record;
    // Without this the event would carry a DT member between V and m.
    record.DateTime.reset();
    // Order: t -5 (missing), V -2, DT -1 (missing), m 0, c 5, f 5, u max.
    EXPECT_EQ(DataClassJsonSerializer::ToJson(record),
              R"({"V":"1/2","m":"Three","c":-3,"f":True,"u":18446744073709551615})");
    // Once set, Total sorts ahead of V, since -5 is below -2. While it was missing, the event had
    // to open with V and no stray comma.
    record.Total = -7;
    EXPECT_EQ(DataClassJsonSerializer::ToJson(record).rfind(R"({"t":-7,"V":"1/2",)", 0), 0u);
}

TEST_F(DataClassEvent, EscapesTextValues)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"a\"b\\c\td", R"(a\"b\\c\td)"},
        {std::string("\x01", 1), R"(\u0001)"},
        {"\x0B\x1F", R"(\u000B\u001F)"},
        {"\b\f\n\r", R"(\b\f\n\r)"},
        {"/ é", "/ é"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonHelper::Escape(c.in), c.out) << c.in;
    // Absent text gives an empty string, not the word null.
    EXPECT_EQ(JsonHelper::Escape(std::nullopt), "");

    auto record = Required();
    record.EventPar2 = "say \"hi\"";
    EXPECT_NE(DataClassJsonSerializer::ToJson(record).find(R"("6":"say \"hi\"")"), std::string::npos);
}

TEST_F(DataClassEvent, TextLengthLimitComesFromTheVarcharSize)
{
    // The number in the brackets is the longest length allowed: 64 characters pass and 65 fail. A
    // size of 0 still admits the empty text.
    const struct {
        const char* type;
        std::size_t length;
        bool passes;
    } cases[] = {
        {"varchar(64)", 64, true},
        {"varchar(64)", 65, false},
        {"avarchar(12)b", 12, true},
        {"avarchar(12)b", 13, false},
        {"varchar(0)", 0, true},
    };
    for (const auto& c : cases) {
        // The record keeps a reference to this type, so it must be declared first and outlive the
        // record.
        const DataClassType type = TextRecord::Declare(c.type);
        TextRecord record(type);
        record.Value = std::string(c.length, 'x');
        if (c.passes) {
            EXPECT_NO_THROW(DataClassValidators::ValidateEventInstance(record)) << c.type << " " << c.length;
        } else {
            EXPECT_THROW(DataClassValidators::ValidateEventInstance(record), StringTooLongException)
                << c.type << " " << c.length;
        }
    }
    auto record = Required();
    // One character more than the declared size. The message names the property and its class, but
    // neither length nor limit.
    record.EventName = std::string(65, 'n');
    try {
        DataClassValidators::ValidateEventInstance(record);
        FAIL();
    } catch (const StringTooLongException& e) {
        EXPECT_STREQ(e.what(), "The string property EventName in Norvik.Analytics.PeakShiftTempDataClasses is set to "
                               "a value greater than its specified maximum");
    }
}

TEST_F(DataClassEvent, LengthCountsCharactersNotBytes)
{
    // Counting bytes would give 4 and fail the limit of 2.
    const DataClassType type = TextRecord::Declare("varchar(2)");
    TextRecord record(type);
    record.Value = "éé"; // four bytes, two characters
    EXPECT_NO_THROW(DataClassValidators::ValidateEventInstance(record));
}

TEST_F(DataClassEvent, UnusableSizesAndMissingTypesFailTheEvent)
{
    // "text" has no size to read, and 99999999999 does not fit a 32-bit integer. Value stays unset
    // in these records, so the type is checked even when there is no text to measure.
    for (const char* bad : {"text", "varchar(99999999999)"}) {
        const DataClassType type = TextRecord::Declare(bad);
        TextRecord record(type);
        EXPECT_THROW(DataClassValidators::ValidateEventInstance(record), std::runtime_error) << bad;
    }
    const DataClassType untyped = TextRecord::Declare(std::nullopt);
    TextRecord record(untyped);
    EXPECT_THROW(DataClassValidators::ValidateEventInstance(record), StringTypeNotSpecifiedException);
}

} // namespace
} // namespace Norvik::Analytics
