/*
 * Checks the exact text that a small JSON writer builds from a name and a list of entries. Entries
 * are added one by one, ToString then writes them after the name, and Clear empties the object for
 * reuse. The expected strings are compared byte for byte, so spacing, order and quoting are part
 * of what is fixed here; where escaping or length limits matter, the text is also parsed back with
 * nlohmann::json.
 */
#include "Vistrel/ui/JsonHelper.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace Lumira {
namespace {

TEST(JsonHelperTest, NamedValuesAndListsHaveNoBlanks)
{
    EXPECT_EQ(MakeNamedValueJson("wmibrightness.support", "0"), R"({"name":"wmibrightness.support","value":"0"})");
    JsonHelper levels("wmibrightness.levels");
    levels.AddIntList("values", {});
    std::string out;
    EXPECT_TRUE(levels.ToString(out));
    EXPECT_EQ(out, R"({"name":"wmibrightness.levels","values":[]})");
    JsonHelper numbers("x");
    numbers.AddIntList("values", {10, -5});
    numbers.ToString(out);
    // List numbers are written as quoted strings, unlike AddInt, which writes them bare.
    EXPECT_EQ(out, R"({"name":"x","values":["10","-5"]})");
}

// Names are escaped as well as values. Unescaped, the key in the second half would end its own
// string early and break the object.
TEST(JsonHelperTest, EveryTextIsEscaped)
{
    EXPECT_EQ(MakeNamedValueJson("a\"b", "c\\d\n\x01"), R"({"name":"a\"b","value":"c\\d\n\u0001"})");
    JsonHelper map("volume.deviceMap");
    map.AddValue("id\",\"x", "Speakers");
    std::string out;
    map.ToString(out);
    EXPECT_EQ(out, R"({"name":"volume.deviceMap","id\",\"x":"Speakers"})");
}

TEST(JsonHelperTest, AnEmptyObjectIsAnEmptyTextAndALongValueANotice)
{
    JsonHelper empty("volume.deviceMap");
    std::string out = "old";
    // A name alone does not make an object: without entries ToString fails, and it clears the old
    // text in out.
    EXPECT_FALSE(empty.ToString(out));
    EXPECT_EQ(out, "");
    EXPECT_EQ(MakeNamedValueJson("n", std::string(1000, 'x')),
              R"({"name":"n","value":"JsonHelper::AddValue() buffer overflow"})");
    // 999 is the longest value kept; one more and the whole value is replaced by the notice, not
    // cut.
    EXPECT_EQ(MakeNamedValueJson("n", std::string(999, 'x')), R"({"name":"n","value":")" + std::string(999, 'x') + "\"}");
}

TEST(JsonHelperTest, EntriesFollowTheNameInTheOrderAdded)
{
    JsonHelper zoom;
    zoom.name += "this.zoom";
    zoom.AddInt("value", 100);
    zoom.AddInt("min", 20);
    zoom.AddInt("max", 400);
    // The bool converts to an integer, so the page receives 1, not true.
    zoom.AddInt("supported", true);
    std::string out;
    ASSERT_TRUE(zoom.ToString(out));
    EXPECT_EQ(out, R"({"name":"this.zoom","value":100,"min":20,"max":400,"supported":1})");

    JsonHelper lists("x");
    std::vector<std::int32_t> numbers{-1, 7};
    lists.AddIntList("freqs", std::move(numbers));
    std::vector<std::string> texts{"a", "b\"c"};
    lists.AddArray("texts", std::move(texts));
    lists.AddArray("none", {});
    // The lists are handed over as rvalues and are expected to be empty afterwards.
    EXPECT_TRUE(numbers.empty());
    EXPECT_TRUE(texts.empty());
    lists.ToString(out);
    EXPECT_EQ(out, R"({"name":"x","freqs":["-1","7"],"texts":["a","b\"c"],"none":[]})");

    // Clear removes the entries but keeps the name, which is why "x" is back in the next text.
    lists.Clear();
    EXPECT_FALSE(lists.ToString(out));
    EXPECT_EQ(out, "");
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would not
    // be an int constant.
    lists.AddInt("n", -2147483647 - 1);
    lists.ToString(out);
    EXPECT_EQ(out, R"({"name":"x","n":-2147483648})");

    JsonHelper unnamed;
    unnamed.AddValue("a", "b");
    unnamed.ToString(out);
    EXPECT_EQ(out, R"({"a":"b"})");
}

TEST(JsonHelperTest, EscapedTextsParseBackUnchanged)
{
    // The explicit length keeps the zero byte inside the text. The last literal is split because
    // the hex escape would otherwise take the "e" as another digit.
    const std::string texts[] = {"say \"hi\"", R"(C:\Lumira\x)", "a\tb", "line\nnext\r", std::string("nul\0x", 5),
                                 "\x01\x1f", "Gr\xC3\xBC\xC3\x9F" "e"};
    for (const auto& text : texts) {
        JsonHelper json(text);
        json.AddValue(text, text);
        std::vector<std::string> list{text};
        json.AddArray("list", std::move(list));
        std::string out;
        ASSERT_TRUE(json.ToString(out));
        const auto parsed = nlohmann::json::parse(out);
        EXPECT_EQ(parsed.size(), text == "list" || text == "name" ? 2u : 3u) << out;
        EXPECT_EQ(parsed["name"], text) << out;
        EXPECT_EQ(parsed[text], text) << out;
        EXPECT_EQ(parsed["list"][0], text) << out;
    }
}

TEST(JsonHelperTest, LimitsCountUtf16UnitsAndLongNamesAreCut)
{
    struct Case {
        const char* what;
        std::string value;
        bool kept;
    };
    const std::string umlaut = "\xC3\xBC"; // two bytes, one unit
    const std::string clef = "\xF0\x9D\x84\x9E"; // four bytes, two units
    std::string umlauts;
    for (int i = 0; i < 999; ++i) {
        umlauts += umlaut;
    }
    std::string clefs;
    for (int i = 0; i < 500; ++i) {
        clefs += clef;
    }
    const Case cases[] = {
        {"999 ASCII", std::string(999, 'x'), true},
        {"1000 ASCII", std::string(1000, 'x'), false},
        {"999 two-byte characters", umlauts, true},
        {"1000 two-byte characters", umlauts + umlaut, false},
        {"500 pairs are 1000 units", clefs, false},
        {"999 quotation marks, escaped to 1998", std::string(999, '"'), true},
    };
    for (const auto& c : cases) {
        JsonHelper json;
        json.AddValue("v", c.value);
        std::string out;
        json.ToString(out);
        EXPECT_EQ(nlohmann::json::parse(out)["v"], c.kept ? c.value : std::string(JsonHelper::OverflowText)) << c.what;
    }

    JsonHelper json;
    // 998 units plus a pair make 1000. Cutting at 999 would leave half a pair, so the name stops
    // at 998.
    json.AddValue(std::string(998, 'n') + clef, "v");
    json.AddInt(std::string(1200, 'm'), 1);
    std::string out;
    json.ToString(out);
    const auto parsed = nlohmann::json::parse(out);
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed.at(std::string(998, 'n')), "v"); // the pair is not split
    EXPECT_EQ(parsed.at(std::string(999, 'm')), 1);
}

// Raw texts go in unquoted, so a text must open and close with brackets of the same kind. A lone
// "{" is dropped, and so is an object followed by a string.
TEST(JsonHelperTest, RawArraysKeepOnlyObjectAndArrayTexts)
{
    JsonHelper json("display.setting");
    std::vector<std::string> modes{R"({"width":1920,"height":1080,"freqs":["59","60"]})", "[1,2]", "{", "x",
                                   "", R"({"a":1}, "b")", "[]]", "{}"};
    json.AddRawArray("values", std::move(modes));
    EXPECT_TRUE(modes.empty());
    std::string out;
    json.ToString(out);
    EXPECT_EQ(out, R"({"name":"display.setting","values":[{"width":1920,"height":1080,"freqs":["59","60"]},[1,2],[]],{}]})");
}

} // namespace
} // namespace Lumira
