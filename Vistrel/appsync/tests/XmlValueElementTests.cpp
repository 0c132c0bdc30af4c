/*
 * Checks that AppendValueElement adds a child with a value attribute under an element and refuses
 * a document, a null node and a text node as parent.
 */
#include "Vistrel/appsync/XmlValueElement.h"

#include <gtest/gtest.h>

#include <sstream>

namespace Lumira {
namespace {

std::string Text(const pugi::xml_document& document)
{
    // Raw output has no indents or line breaks, so the result compares as one string.
    std::ostringstream out;
    document.save(out, "\t", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

TEST(XmlValueElementTest, OnlyAnElementTakesAValueChild)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("Root");
    EXPECT_TRUE(AppendValueElement(root, "name", "a \"b\" & <c>"));
    EXPECT_TRUE(AppendValueElement(root, "empty", ""));
    EXPECT_FALSE(AppendValueElement(document, "top", "x")) << "the document is no element";
    EXPECT_FALSE(AppendValueElement(pugi::xml_node(), "none", "x"));
    EXPECT_FALSE(AppendValueElement(root.append_child(pugi::node_pcdata), "text", "x"));
    // The refused calls must leave no trace, and the empty text node prints nothing.
    EXPECT_EQ(Text(document), "<Root><name value=\"a &quot;b&quot; &amp; &lt;c>\"/><empty value=\"\"/></Root>");
}

} // namespace
} // namespace Lumira
