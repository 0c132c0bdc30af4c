// Numbered-placeholder formatting: "{0}", "{1}" ... replaced by the arguments
// in order, "{{" and "}}" for literal braces, an optional alignment and format
// part (",n", ":x") accepted and ignored. A placeholder without its argument,
// an unclosed or stray brace, or an index that is no number throws
// FormatError, so a malformed format writes nothing rather than a wrong text.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Norvik::AmporaBackgroundTask::Helpers {

class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string FormatComposite(std::string_view format, std::span<const std::string> arguments);

} // namespace Norvik::AmporaBackgroundTask::Helpers
