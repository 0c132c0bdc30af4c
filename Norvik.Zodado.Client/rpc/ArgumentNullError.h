// The standard failure for a required argument that is absent or empty.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace Norvik::Zodado::Client::Utils {

class ArgumentNullError : public std::invalid_argument {
public:
    explicit ArgumentNullError(std::string_view paramName)
        : std::invalid_argument(MessageFor(paramName)), paramName_(paramName)
    {
    }

    const std::string& ParamName() const noexcept { return paramName_; }

    static std::string MessageFor(std::string_view paramName)
    {
        return "Value cannot be null. (Parameter '" + std::string(paramName) + "')";
    }

private:
    std::string paramName_;
};

} // namespace Norvik::Zodado::Client::Utils
