// Raised when a result value is read as a type it does not hold.
#pragma once

#include <exception>

namespace Lumira {

class WorkResultParseException : public std::exception {
public:
    const char* what() const noexcept override
    {
        return "WorkResult::parse() failed. Only correct WorkResultImpl<T> type could be parsed.";
    }
};

} // namespace Lumira
