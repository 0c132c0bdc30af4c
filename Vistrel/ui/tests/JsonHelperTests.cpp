#include "Vistrel/ui/JsonHelper.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

TEST(JsonHelperTest, NamedValuesAndListsHaveNoBlanks)
{
    EXPECT_EQ(MakeNamedValueJson("wmibrightness.support", "0"), R"({"name":"wmibrightness.support","value":"0"})");
    JsonValue levels("wmibrightness.levels");
    JsonHelper::AddStringList(levels, "values", {});
    std::string out;
    EXPECT_TRUE(levels.ToString(out));
    EXPECT_EQ(out, R"({"name":"wmibrightness.levels","values":[]})");
    JsonValue numbers("x");
    JsonHelper::AddStringList(numbers, "values", {10, -5});
    numbers.ToString(out);
    EXPECT_EQ(out, R"({"name":"x","values":["10","-5"]})");
}

TEST(JsonHelperTest, EveryTextIsEscaped)
{
    EXPECT_EQ(MakeNamedValueJson("a\"b", "c\\d\n\x01"), R"({"name":"a\"b","value":"c\\d\n\u0001"})");
    JsonValue map("volume.deviceMap");
    JsonHelper::AddValue(map, "id\",\"x", "Speakers");
    std::string out;
    map.ToString(out);
    EXPECT_EQ(out, R"({"name":"volume.deviceMap","id\",\"x":"Speakers"})");
}

TEST(JsonHelperTest, AnEmptyObjectIsAnEmptyTextAndALongValueANotice)
{
    JsonValue empty("volume.deviceMap");
    std::string out = "old";
    EXPECT_FALSE(empty.ToString(out));
    EXPECT_EQ(out, "");
    EXPECT_EQ(MakeNamedValueJson("n", std::string(1000, 'x')),
              R"({"name":"n","value":"JsonHelper::AddValue() buffer overflow"})");
    EXPECT_EQ(MakeNamedValueJson("n", std::string(999, 'x')), R"({"name":"n","value":")" + std::string(999, 'x') + "\"}");
}

} // namespace
} // namespace Lumira
