/*
 * Checks how a data class describes itself: DataClassTypeJsonSerializer turns a DataClassType into
 * the declaration JSON, and DataClassValidators judges whether its text fields carry a usable
 * size. The types come from the real PeakShiftTempDataClasses and from small ones that break one
 * rule at a time. Where a rule is broken, the tests compare the exact exception text, so rewording
 * a message breaks them.
 */
#include "Norvik.Analytics/DataClasses/DataClassExceptions.h"
#include "Norvik.Analytics/DataClasses/DataClassTypeJsonSerializer.h"
#include "Norvik.Analytics/DataClasses/DataClassValidators.h"
#include "Norvik.Analytics/DataClasses/PeakShiftTempDataClasses.h"
#include "Norvik.Analytics/tests/TestDataClasses.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace Norvik::Analytics {
namespace {

using Testing::MixedRecord;
using Testing::TextRecord;

TEST(DataClassDeclaration, PeakShiftRecordDeclaresItsNineFieldsInOrder)
{
    const std::string json = DataClassTypeJsonSerializer::ToJson(PeakShiftTempDataClasses::StaticType());
    // Searching backwards from position 0 can match just at the start, so a result of 0 means the
    // JSON begins with this text. That fixes the order of the members, which parsing would lose.
    EXPECT_EQ(json.rfind(R"js({"name":"Norvik Ampora","id":"10.42","version":"1.0","fields":[)js"
                         R"js({"id":"1","name":"eventid","nullable":"false","type":"varchar(64)"},)js",
                         0),
              0u)
        << json;
    const auto parsed = nlohmann::json::parse(json);
    ASSERT_EQ(parsed["fields"].size(), 9u);
    EXPECT_EQ(parsed["fields"][3]["name"], "eventname");
    EXPECT_EQ(parsed["fields"][3]["nullable"], "false");
    EXPECT_EQ(parsed["fields"][4]["id"], "5");
    EXPECT_EQ(parsed["fields"][4]["nullable"], "true");
    EXPECT_EQ(parsed["fields"][8]["name"], "eventpar5");
    // V and DT are members of a written event, not of the declaration.
    EXPECT_EQ(json.find("\"V\""), std::string::npos);
    EXPECT_EQ(json.find("\"DT\""), std::string::npos);
}

TEST(DataClassDeclaration, MapsValueTypesAndWritesAbsentNameAsNull)
{
    const auto parsed = nlohmann::json::parse(DataClassTypeJsonSerializer::ToJson(MixedRecord::StaticType()));
    // MixedRecord gives no Name in its descriptor; the member is kept and set to null.
    EXPECT_TRUE(parsed["name"].is_null());
    EXPECT_EQ(parsed["version"], "1/2");
    const auto& fields = parsed["fields"];
    ASSERT_EQ(fields.size(), 5u); // declaration order; the undeclared property is left out
    // Count has Order 5 and Total has -5, yet Count comes first: Order plays no part in a
    // declaration. With no Name of its own, the field takes the property's name.
    EXPECT_EQ(fields[0], (nlohmann::json{{"id", "c"}, {"name", "Count"}, {"nullable", "false"}, {"type", "integer"}}));
    EXPECT_EQ(fields[1], (nlohmann::json{{"id", "t"}, {"name", "Total"}, {"nullable", "true"}, {"type", "long"}}));
    EXPECT_EQ(fields[2]["type"], "varchar(32)");
    // The longest member of ShortEnum, "Three", has 5 characters, which rounds up to 8.
    EXPECT_EQ(fields[3]["type"], "varchar(8)");
    EXPECT_EQ(fields[3]["name"], "mode/kind");
    EXPECT_EQ(fields[4]["type"], "uint64");
}

TEST(DataClassDeclaration, SlashesStayPlainAndBackslashesStayValidJson)
{
    // The raw string holds a single backslash. It must be doubled in the output to parse again,
    // while the slash is left alone, unlike in the consent JSON.
    const DataClassType type = TextRecord::Declare("varchar(4)/x", R"(a\b/c)");
    const std::string json = DataClassTypeJsonSerializer::ToJson(type);
    EXPECT_NE(json.find(R"("name":"a\\b/c")"), std::string::npos) << json;
    EXPECT_NE(json.find(R"js("type":"varchar(4)/x")js"), std::string::npos) << json;
    EXPECT_EQ(nlohmann::json::parse(json)["fields"][0]["name"], "a\\b/c");
}

TEST(DataClassDeclaration, RefusesATypeThatIsNotADataClass)
{
    try {
        // This type does have a class descriptor; what it lacks is a base, so a descriptor alone
        // does not make a data class.
        DataClassTypeJsonSerializer::ToJson(Testing::NotADataClass);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "dataClassType needs to be a subclass of type BaseDataClass");
    }
}

TEST(DataClassDeclaration, EnumerationSizeIsTheNextPowerOfTwo)
{
    // Lengths that are already powers of two stay as they are: 1 gives 1, 8 gives 8 and 256 gives
    // 256, while 5 goes up to 8. An enumeration without members gives 0.
    const struct {
        std::vector<std::string> members;
        const char* expected;
    } cases[] = {
        {{}, "varchar(0)"},
        {{"A"}, "varchar(1)"},
        {{"Abcde", "B"}, "varchar(8)"},
        {{"Abcdefgh"}, "varchar(8)"},
        {{std::string(256, 'a')}, "varchar(256)"},
    };
    for (const auto& c : cases) {
        // Has to be a named object, because PropertyType refers to it by address.
        const EnumType enumeration{"Tests.E", c.members};
        EXPECT_EQ(DataClassTypeJsonSerializer::ParseType(PropertyType{ValueKind::Enumeration, false, &enumeration}),
                  c.expected);
    }
    try {
        // The longest member has 300 characters, over the limit of 256 that the last case above
        // just meets.
        DataClassTypeJsonSerializer::ParseType(PropertyType{ValueKind::Enumeration, false, &Testing::LongEnum});
        FAIL();
    } catch (const EnumTooLongException& e) {
        EXPECT_STREQ(e.what(), "Length of maximum enum member in Tests.LongEnum cannot exceed 256");
    }
}

TEST(DataClassDeclaration, DeclarationRulesOnTextTypes)
{
    EXPECT_NO_THROW(DataClassValidators::ValidateMetaData(TextRecord::Declare("varchar(64)")));
    // The varchar(n) part may stand anywhere in the Type, so text around it does not matter.
    EXPECT_NO_THROW(DataClassValidators::ValidateMetaData(TextRecord::Declare("avarchar(12)b")));
    EXPECT_NO_THROW(DataClassValidators::ValidateMetaData(PeakShiftTempDataClasses::StaticType()));
    try {
        DataClassValidators::ValidateMetaData(TextRecord::Declare("text"));
        FAIL();
    } catch (const StringTypeInvalidException& e) {
        EXPECT_STREQ(e.what(), "The string field text in Tests.TextRecord does not have a valid Type specified");
    }
    try {
        // With neither type nor name given, the message leaves the name's place empty, hence the
        // two blanks in a row. It does not fall back to the property name "Value".
        DataClassValidators::ValidateMetaData(TextRecord::Declare(std::nullopt, std::nullopt));
        FAIL();
    } catch (const StringTypeNotSpecifiedException& e) {
        EXPECT_STREQ(e.what(),
                     "The string field  in Tests.TextRecord does not have a Type specified in its DataClassFieldInfo");
    }
    // The brackets must hold a number; empty ones count as an invalid type, not as a missing one.
    EXPECT_THROW(DataClassValidators::ValidateMetaData(TextRecord::Declare("varchar()")), StringTypeInvalidException);
}

TEST(DataClassDeclaration, ConstructionNeedsAClassDescriptor)
{
    DataClassType type = TextRecord::Declare("varchar(4)");
    // The exception comes from the BaseDataClass constructor, so a record without a descriptor
    // cannot come into being.
    type.Info.reset();
    try {
        TextRecord record(type);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "DataClassInfo not defined for the derived class");
    }
}

} // namespace
} // namespace Norvik::Analytics
