/*
 * Measures element depth with a loop and a counter instead of recursion, so deep input cannot
 * exhaust the stack.
 */
#include "Platform/xml/XmlNesting.h"

namespace Platform {

bool XmlNestingWithin(pugi::xml_node node, std::size_t maxNesting)
{
    // A null or childless node gives no first child, and the result is true.
    pugi::xml_node current = node.first_child();
    std::size_t depth = 1;
    while (current) {
        // Text and comments may lie one level past the limit; only elements count.
        if (current.type() == pugi::node_element && depth > maxNesting)
            return false;
        if (pugi::xml_node child = current.first_child()) {
            current = child;
            ++depth;
            continue;
        }
        // Up to the nearest ancestor below `node` that has a next sibling.
        while (current != node && !current.next_sibling()) {
            current = current.parent();
            --depth;
        }
        if (current == node)
            break;
        current = current.next_sibling();
    }
    return true;
}

} // namespace Platform
