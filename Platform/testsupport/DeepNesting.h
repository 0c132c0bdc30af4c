// Deeply nested texts for the tests of readers of outside input. The depths
// are the smallest that overflowed a reader's stack before nesting was limited.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Platform::Testing {

inline constexpr std::size_t kStackBreakingJsonNesting = 20000;
inline constexpr std::size_t kStackBreakingXmlNesting = 80000;

// [[[...]]] with `levels` arrays.
std::string NestedJsonArrays(std::size_t levels);
// {"a":{"a":...{}}} with `levels` objects.
std::string NestedJsonObjects(std::size_t levels);
// <name><name>...</name></name> with `levels` elements.
std::string NestedXmlElements(std::size_t levels, std::string_view name = "a");

} // namespace Platform::Testing
