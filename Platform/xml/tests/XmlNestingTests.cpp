/*
 * Runs the nesting check over a table of documents just within and just past the limit, and over
 * documents with siblings, where the walk has to climb back up and keep its depth right.
 */
#include "Platform/xml/XmlNesting.h"

#include "Platform/testsupport/DeepNesting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Platform::MaxXmlNesting;
using Platform::XmlNestingWithin;
using Platform::Testing::NestedXmlElements;

struct NestingCase {
    const char* name;
    std::string text;
    bool within;
};

// Makes a failing case print its name instead of its text, which can be thousands of characters
// long.
void PrintTo(const NestingCase& c, std::ostream* os) { *os << c.name; }

class XmlNestingTest : public ::testing::TestWithParam<NestingCase> {};

TEST_P(XmlNestingTest, MeasuresTheDeepestElement)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(GetParam().text.data(), GetParam().text.size()));
    EXPECT_EQ(XmlNestingWithin(doc), GetParam().within);
}

// `levels` elements around `inner`, with siblings before and after each level.
std::string Wrapped(std::size_t levels, const std::string& inner)
{
    // Each level is opened by `<b/>t<a>` and closed by `</a><b/>`, so every climb out of an `a`
    // finds another sibling to visit.
    std::string text;
    for (std::size_t i = 0; i < levels; ++i)
        text += "<b/>t<a>";
    text += inner;
    for (std::size_t i = 0; i < levels; ++i)
        text += "</a><b/>";
    return text;
}

// AtLimitWithText has `r` at level 1 and 255 nested `a` elements, so the deepest element is at 256
// and its text at 257 does not count. With 256 of them the deepest `a` is at 257 and the check
// fails.
INSTANTIATE_TEST_SUITE_P(
    Table, XmlNestingTest,
    ::testing::Values(
        NestingCase{"Flat", "<r><a/><b>text</b><!-- c --><c><d/></c></r>", true},
        NestingCase{"AtLimitWithText", "<r>" + Wrapped(MaxXmlNesting - 1, "text") + "</r>", true},
        NestingCase{"OneTooDeep", NestedXmlElements(MaxXmlNesting + 1), false},
        NestingCase{"OneTooDeepAfterShallowSiblings",
                    "<r><a><b/></a><c/>" + NestedXmlElements(MaxXmlNesting) + "</r>", false},
        NestingCase{"OneTooDeepAmongSiblings", "<r>" + Wrapped(MaxXmlNesting, "<x/>") + "</r>", false},
        NestingCase{"StackBreaking", NestedXmlElements(Platform::Testing::kStackBreakingXmlNesting), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XmlNestingWithinTest, CountsBelowTheNodeItIsGiven)
{
    pugi::xml_document doc;
    const std::string text = NestedXmlElements(4);
    ASSERT_TRUE(doc.load_buffer(text.data(), text.size()));
    EXPECT_TRUE(XmlNestingWithin(doc, 4));
    EXPECT_FALSE(XmlNestingWithin(doc, 3));
    // Starting from the root element leaves three levels below it, one fewer than from the
    // document.
    EXPECT_TRUE(XmlNestingWithin(doc.first_child(), 3));
    EXPECT_TRUE(XmlNestingWithin(pugi::xml_node()));
}

} // namespace
