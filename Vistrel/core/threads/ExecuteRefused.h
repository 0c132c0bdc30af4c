// What `Execute` throws when its thread takes no posts: the standard
// bad-exception error with the text callers have always seen.
#pragma once

#include <exception>

namespace Lumira {

class ExecuteRefused : public std::bad_exception {
public:
    const char* what() const noexcept override { return "bad exception"; }
};

} // namespace Lumira
