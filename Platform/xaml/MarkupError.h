// The one error of markup that cannot be used: no file, broken XML, too
// deep, or a name, resource, binding or handler that is not there.
#pragma once

#include <stdexcept>

namespace Platform::Xaml {

class MarkupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace Platform::Xaml
