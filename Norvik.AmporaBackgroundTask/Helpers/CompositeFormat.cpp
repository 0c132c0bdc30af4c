/*
 * Builds the text in one pass from left to right: plain characters are copied, doubled braces
 * shrink to one, and a placeholder is replaced by its argument.
 */
#include "Norvik.AmporaBackgroundTask/Helpers/CompositeFormat.h"

#include <cstddef>

namespace Norvik::AmporaBackgroundTask::Helpers {

std::string FormatComposite(std::string_view format, std::span<const std::string> arguments)
{
    std::string out;
    out.reserve(format.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            throw FormatError("a closing brace without its placeholder");
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        const std::size_t close = format.find('}', i + 1);
        if (close == std::string_view::npos) {
            throw FormatError("a placeholder without its closing brace");
        }
        const std::string_view inside = format.substr(i + 1, close - i - 1);
        // Without a comma or colon the whole inside is the index; "{0,5:x}" leaves "0".
        const std::size_t end = inside.find_first_of(",:");
        const std::string_view digits = inside.substr(0, end);
        // Six digits at most keep stoul within range. Signs and spaces are refused too, so "{ 0}"
        // throws.
        if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
            throw FormatError("a placeholder whose index is no number");
        }
        const std::size_t index = std::stoul(std::string(digits));
        if (index >= arguments.size()) {
            throw FormatError("a placeholder without its argument");
        }
        // The argument is appended without being scanned, so braces inside it stay as they are.
        out += arguments[index];
        // The loop's own step then passes the closing brace, so "{0}}}" gives the argument and one
        // "}".
        i = close;
    }
    return out;
}

} // namespace Norvik::AmporaBackgroundTask::Helpers
