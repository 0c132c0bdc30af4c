// Failure kinds of the data-class rules; the session turns each into a result code.
// Argument failures are std::invalid_argument, anything else a plain failure.
#pragma once

#include <stdexcept>

namespace Norvik::Analytics {

class StringTypeNotSpecifiedException : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

class StringTypeInvalidException : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

class StringTooLongException : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

class EnumTooLongException : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace Norvik::Analytics
