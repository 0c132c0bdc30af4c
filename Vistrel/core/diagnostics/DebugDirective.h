// How a printf directive of the diagnostics functions is laid out, read the
// same way when a format is checked at build time and when it is written.
#pragma once

#include <cstddef>
#include <string_view>

namespace Lumira::DebugDirective {

constexpr bool IsFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsLength(char c)
{
    return c == 'h' || c == 'l' || c == 'L' || c == 'q' || c == 'j' || c == 'z' || c == 't' || c == 'w';
}

// Past the flags, width and precision that start at `i`.
constexpr std::size_t SkipFlagsWidthPrecision(std::string_view format, std::size_t i)
{
    while (i < format.size() && IsFlag(format[i])) {
        ++i;
    }
    while (i < format.size() && IsDigit(format[i])) {
        ++i;
    }
    if (i < format.size() && format[i] == '.') {
        ++i;
        while (i < format.size() && IsDigit(format[i])) {
            ++i;
        }
    }
    return i;
}

// Length modifiers say nothing here: every argument arrives with its own type.
constexpr std::size_t SkipLength(std::string_view format, std::size_t i)
{
    if (format.substr(i, 3) == "I64" || format.substr(i, 3) == "I32") {
        return i + 3;
    }
    if (i < format.size() && format[i] == 'I') {
        return i + 1;
    }
    while (i < format.size() && IsLength(format[i])) {
        ++i;
    }
    return i;
}

} // namespace Lumira::DebugDirective
