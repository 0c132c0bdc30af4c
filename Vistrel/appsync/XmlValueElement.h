// The presets' XML files keep each text as an element with one "value"
// attribute: <name value="..." />.
#pragma once

#include <pugixml.hpp>

#include <string>

namespace Lumira {

// Appends <name value="text" /> to `parent`; false, with nothing appended,
// when `parent` is no element or the child cannot be made.
bool AppendValueElement(pugi::xml_node parent, const char* name, const std::string& text);

} // namespace Lumira
