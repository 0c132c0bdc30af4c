/*
 * Builds nested texts in which every opening mark comes before the first closing one, so a reader
 * reaches the full depth; zero levels give an empty text.
 */
#include "Platform/testsupport/DeepNesting.h"

namespace Platform::Testing {

std::string NestedJsonArrays(std::size_t levels)
{
    return std::string(levels, '[') + std::string(levels, ']');
}

std::string NestedJsonObjects(std::size_t levels)
{
    std::string text;
    text.reserve(levels * 6);
    // The innermost object is the bare {}, so levels - 1 prefixes and as many closers surround it:
    // 3 levels give {"a":{"a":{}}}.
    for (std::size_t i = 1; i < levels; ++i)
        text += "{\"a\":";
    if (levels > 0)
        text += "{}";
    text.append(levels > 0 ? levels - 1 : 0, '}');
    return text;
}

std::string NestedXmlElements(std::size_t levels, std::string_view name)
{
    const std::string open = "<" + std::string(name) + ">";
    const std::string close = "</" + std::string(name) + ">";
    std::string text;
    text.reserve(levels * (open.size() + close.size()));
    for (std::size_t i = 0; i < levels; ++i)
        text += open;
    for (std::size_t i = 0; i < levels; ++i)
        text += close;
    return text;
}

} // namespace Platform::Testing
