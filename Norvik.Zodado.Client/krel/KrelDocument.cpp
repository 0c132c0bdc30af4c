/*
 * Builds KREL documents with pugixml and takes received ones apart. For output, the constructor
 * lays down the fixed frame, callers hang elements below Data(), and ToString serialises the whole
 * tree. For input, LoadRoot parses and checks the text, after which InnerText and ParseInt32 turn
 * elements into values. Nodes are handles into their document, so the document must outlive them.
 */
#include "Norvik.Zodado.Client/krel/KrelDocument.h"

#include "Platform/xml/XmlNesting.h"

#include <limits>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper::Detail {
namespace {

// Appends instead of assigning because pugixml may hand over the text in several chunks.
class StringWriter final : public pugi::xml_writer {
public:
    explicit StringWriter(std::string& out) : out_(out) {}
    void write(const void* data, std::size_t size) override { out_.append(static_cast<const char*>(data), size); }

private:
    std::string& out_;
};

bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Goes down into child elements, so `<a>1<b>2</b>3</a>` gives "123". The recursion is as deep as
// the tree, which LoadRoot limits for the documents it accepts.
void AppendText(pugi::xml_node node, std::string& out)
{
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            out += child.value();
        } else if (child.type() == pugi::node_element) {
            AppendText(child, out);
        }
    }
}

} // namespace

KrelOutputDocument::KrelOutputDocument(const char* rootName)
{
    // The declaration is a node of its own; pugixml's save would otherwise write a default one
    // without the encoding.
    pugi::xml_node declaration = doc_.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc_.append_child(rootName);
    root.append_attribute("xmlns") = KrelNamespace;
    pugi::xml_node output = root.append_child("Output");
    output.append_attribute("xmlns") = ""; // everything below the root is in no namespace
    data_ = output.append_child("Data");
}

std::string KrelOutputDocument::ToString() const
{
    std::string text;
    StringWriter writer(text);
    doc_.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return text;
}

pugi::xml_node AppendElement(pugi::xml_node parent, const char* name)
{
    return parent.append_child(name);
}

pugi::xml_node AppendTextElement(pugi::xml_node parent, const char* name, std::string_view text)
{
    pugi::xml_node element = parent.append_child(name);
    // An empty text adds no text node, so the element stays without children.
    if (!text.empty()) {
        element.text().set(text.data(), text.size());
    }
    return element;
}

std::optional<pugi::xml_node> LoadRoot(pugi::xml_document& doc, std::string_view text)
{
    // parse_default keeps no declaration, comments or processing instructions, so a text that has
    // them beside its root still passes the loop below.
    if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8) ||
        !Platform::XmlNestingWithin(doc)) {
        return std::nullopt;
    }
    // The parser takes fragments; a document has one root and nothing beside it.
    pugi::xml_node root;
    for (pugi::xml_node child : doc.children()) {
        // A second element fails here: `<a/><b/>` gives nullopt.
        if (child.type() != pugi::node_element || root) {
            return std::nullopt;
        }
        root = child;
    }
    if (!root) {
        return std::nullopt;
    }
    return root;
}

std::string InnerText(pugi::xml_node node)
{
    std::string text;
    AppendText(node, text);
    return text;
}

std::optional<std::int32_t> ParseInt32(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Blank text and a lone sign end here, since no digit is left.
    if (text.empty()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        // The limit is one above the 32-bit maximum so that the digits of -2147483648 get through.
        // Testing after each digit also keeps the 64-bit value from overflowing on long input.
        if (value > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) {
            return std::nullopt;
        }
    }
    if (negative) {
        value = -value;
    }
    // 2147483648 without a minus sign passed the loop and is rejected here.
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

// The parts are views into the caller's text and are valid only as long as it is. Empty parts are
// kept: "a,,b" split at ',' gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper::Detail
