/*
 * Checks the JSON object wrapper from text to values and back. Parse and TryParse are given the
 * same texts and must agree, one by throwing and the other by returning false. The typed getters
 * are then tried on missing, mismatched and present members, with CodeOf turning what they throw
 * into an HRESULT. Stringify is compared with exact text, so member order and number form are
 * fixed too.
 */
#include "Platform/winrt/Json.h"
#include "Platform/winrt/tests/ThrownCode.h"
#include "Platform/testsupport/DeepNesting.h"

#include <gtest/gtest.h>

#include <functional>

namespace Platform::WinRT {
namespace {

using Testing::CodeOf;

TEST(JsonTests, OnlyOneObjectParses)
{
    const struct {
        const char* text;
        bool parses;
    } cases[] = {
        {"{}", true},          {R"({"a":1})", true}, {R"(  {"a":{"b":[1,2]}} )", true},
        {"", false},           {"[1]", false},       {"1", false},
        {R"("text")", false},  {"null", false},      {R"({"a":)", false},
        {"nope", false},       {"{} {}", false},
    };
    // Only an object may stand at the top level, and only one: arrays, bare values and "{} {}" are
    // refused, while spaces around the object are accepted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        JsonObject object;
        // The marker member shows whether a failed TryParse touched its output object.
        object.SetNamedValue("kept", JsonValue::CreateNumberValue(1));
        EXPECT_EQ(JsonObject::TryParse(c.text, object), c.parses);
        if (!c.parses) {
            EXPECT_TRUE(object.HasKey("kept")) << "a failed parse must leave the object as it was";
        }
        EXPECT_EQ(CodeOf([&] { (void)JsonObject::Parse(c.text); }), c.parses ? S_OK : WEB_E_INVALID_JSON_STRING);
    }
}

TEST(JsonTests, ObjectsNestedTooDeeplyDoNotParse)
{
    // The nested text is itself wrapped as the value of "a", so the depth lies below a normal
    // outer object. The parse must end in an ordinary failure rather than exhaust the stack.
    const std::string deep =
        R"({"a":)" + Platform::Testing::NestedJsonObjects(Platform::Testing::kStackBreakingJsonNesting) + "}";
    JsonObject object;
    object.SetNamedValue("kept", JsonValue::CreateNumberValue(1));
    EXPECT_FALSE(JsonObject::TryParse(deep, object));
    EXPECT_TRUE(object.HasKey("kept"));
    EXPECT_EQ(CodeOf([&] { (void)JsonObject::Parse(deep); }), WEB_E_INVALID_JSON_STRING);
}

TEST(JsonTests, MissingOrOtherKindOfMemberIsAnError)
{
    // Holds one member of each kind that the cases read. A missing name and a wrong kind give
    // different codes, so a caller can tell an absent "none" from an "s" that is no number.
    auto object = JsonObject::Parse(R"({"n":1,"s":"x","o":{},"a":[],"z":null})");
    const struct {
        const char* what;
        std::function<void()> read;
        HRESULT expected;
    } cases[] = {
        {"missing string", [&] { (void)object.GetNamedString("none"); }, WEB_E_JSON_VALUE_NOT_FOUND},
        {"missing number", [&] { (void)object.GetNamedNumber("none"); }, WEB_E_JSON_VALUE_NOT_FOUND},
        {"missing object", [&] { (void)object.GetNamedObject("none"); }, WEB_E_JSON_VALUE_NOT_FOUND},
        {"names are case-sensitive", [&] { (void)object.GetNamedNumber("N"); }, WEB_E_JSON_VALUE_NOT_FOUND},
        {"number as string", [&] { (void)object.GetNamedString("n"); }, E_ILLEGAL_METHOD_CALL},
        {"string as number", [&] { (void)object.GetNamedNumber("s"); }, E_ILLEGAL_METHOD_CALL},
        {"array as object", [&] { (void)object.GetNamedObject("a"); }, E_ILLEGAL_METHOD_CALL},
        {"null as number", [&] { (void)object.GetNamedNumber("z"); }, E_ILLEGAL_METHOD_CALL},
        {"value of another kind", [&] { (void)object.GetNamedValue("o").GetNumber(); }, E_ILLEGAL_METHOD_CALL},
        {"present members", [&] {
             (void)object.GetNamedNumber("n");
             (void)object.GetNamedString("s");
             (void)object.GetNamedObject("o");
         }, S_OK},
    };
    // A null member counts as present but of another kind: reading "z" as a number gives
    // E_ILLEGAL_METHOD_CALL, not the not-found code.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CodeOf(c.read), c.expected);
    }
}

TEST(JsonTests, EveryNumberFormReadsAsDouble)
{
    auto object = JsonObject::Parse(R"({"u":18446744073709551615,"i":-1,"f":2.9,"e":1e3,"o":{"x":7}})");
    // 18446744073709551615 is 2^64 - 1, which a double cannot hold exactly; it rounds to 2^64. The
    // value must not wrap or turn negative on the way through an integer type.
    EXPECT_DOUBLE_EQ(object.GetNamedNumber("u"), 18446744073709551615.0);
    EXPECT_EQ(object.GetNamedNumber("i"), -1.0);
    EXPECT_EQ(object.GetNamedNumber("f"), 2.9);
    EXPECT_EQ(object.GetNamedNumber("e"), 1000.0);
    EXPECT_EQ(object.GetNamedObject("o").GetNamedNumber("x"), 7.0);
    EXPECT_EQ(object.GetNamedValue("f").ValueType(), JsonValueType::Number);
}

TEST(JsonTests, StringifyIsCompactInSetOrderWithIntegralNumbersPlain)
{
    JsonObject object;
    // The two ends of the signed 32-bit range must come out as plain digits, with no exponent and
    // no ".0", while 2.5 keeps its fraction.
    object.SetNamedValue("type", JsonValue::CreateNumberValue(-2147483648.0));
    object.SetNamedValue("index", JsonValue::CreateNumberValue(2147483647.0));
    object.SetNamedValue("half", JsonValue::CreateNumberValue(2.5));
    object.SetNamedValue("text", JsonValue::CreateStringValue("a\"b"));
    EXPECT_EQ(object.Stringify(), R"({"type":-2147483648,"index":2147483647,"half":2.5,"text":"a\"b"})");

    // Setting an existing name replaces the value in place: "type" becomes 3 and stays first
    // instead of moving to the end.
    object.SetNamedValue("type", JsonValue::CreateNumberValue(3));
    EXPECT_EQ(object.Stringify(), R"({"type":3,"index":2147483647,"half":2.5,"text":"a\"b"})");
}

} // namespace
} // namespace Platform::WinRT
