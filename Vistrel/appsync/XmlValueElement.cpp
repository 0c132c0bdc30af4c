/*
 * Builds the child and its attribute as one step: a child whose value cannot be set is taken out
 * again, so parent is left as before.
 */
#include "Vistrel/appsync/XmlValueElement.h"

namespace Lumira {

bool AppendValueElement(pugi::xml_node parent, const char* name, const std::string& text)
{
    if (parent.type() != pugi::node_element) {
        return false;
    }
    pugi::xml_node child = parent.append_child(name);
    if (!child) {
        return false;
    }
    pugi::xml_attribute value = child.append_attribute("value");
    if (!value || !value.set_value(text.c_str())) {
        parent.remove_child(child);
        return false;
    }
    return true;
}

} // namespace Lumira
