// Namespace-aware reading on pugixml, which knows no namespaces: an element's
// namespace comes from the nearest xmlns (or xmlns:prefix) declaration above it.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace Norvik::AmporaClientLibrary::Helpers::Detail {

inline constexpr std::string_view SchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";

// The name without its prefix.
std::string_view LocalName(const pugi::xml_node& node);
// The namespace an element or an attribute prefix resolves to ("" for none).
std::string NamespaceOf(const pugi::xml_node& node);
std::string NamespaceOfPrefix(const pugi::xml_node& node, std::string_view prefix);
// Whether the element carries nil="true" in the schema-instance namespace.
bool IsNil(const pugi::xml_node& node);

} // namespace Norvik::AmporaClientLibrary::Helpers::Detail
