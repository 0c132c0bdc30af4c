/*
 * Resolves names to namespaces by climbing from an element through its ancestors, because pugixml
 * keeps prefixes and declarations as plain text. Element names and the nil attribute are both
 * resolved through NamespaceOfPrefix.
 */
#include "Norvik.AmporaClientLibrary/Helpers/XmlNamespaces.h"

namespace Norvik::AmporaClientLibrary::Helpers::Detail {

namespace {

std::string_view PrefixOf(std::string_view name)
{
    const auto colon = name.find(':');
    // An empty prefix stands for the default namespace: "a:Output" gives "a", "Output" gives "".
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

} // namespace

std::string_view LocalName(const pugi::xml_node& node)
{
    // The view points into the node's own name, so it must not outlive the document or a renaming.
    const std::string_view name = node.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string NamespaceOfPrefix(const pugi::xml_node& node, std::string_view prefix)
{
    const std::string attribute = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    // Iterative: document depth costs no stack.
    for (pugi::xml_node at = node; at && at.type() == pugi::node_element; at = at.parent()) {
        if (const pugi::xml_attribute declared = at.attribute(attribute.c_str())) {
            // An empty declaration ends the climb too: xmlns="" below a root with a namespace puts
            // the element in none.
            return declared.value();
        }
    }
    // The xml prefix is bound by the namespace standard and needs no declaration.
    if (prefix == "xml") {
        return "http://www.w3.org/XML/1998/namespace";
    }
    return {};
}

std::string NamespaceOf(const pugi::xml_node& node) { return NamespaceOfPrefix(node, PrefixOf(node.name())); }

bool IsNil(const pugi::xml_node& node)
{
    for (const pugi::xml_attribute attribute : node.attributes()) {
        const std::string_view name = attribute.name();
        const auto colon = name.find(':');
        // A plain "nil" has no namespace and does not count, and "xmlns:nil" declares a prefix
        // rather than marking the element.
        if (colon == std::string_view::npos || name.substr(colon + 1) != "nil" || name.substr(0, colon) == "xmlns") {
            continue;
        }
        if (NamespaceOfPrefix(node, name.substr(0, colon)) == SchemaInstanceNamespace) {
            const std::string_view value = attribute.value();
            return value == "true" || value == "1";
        }
    }
    return false;
}

} // namespace Norvik::AmporaClientLibrary::Helpers::Detail
