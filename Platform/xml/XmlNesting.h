// Every reader of XML from outside checks the nesting of what it loaded here.
// pugixml parses any depth without recursing, but the readers' walks of the
// tree (inner text, copies) recurse once per level, so deeper trees are refused.
#pragma once

#include <pugixml.hpp>

#include <cstddef>

namespace Platform {

// Far more than any real document nests; far less than a thread's stack takes.
inline constexpr std::size_t MaxXmlNesting = 256;

// True when no element lies more than `maxNesting` levels below `node` (its
// children are level 1). Walks the tree without recursing.
bool XmlNestingWithin(pugi::xml_node node, std::size_t maxNesting = MaxXmlNesting);

} // namespace Platform
