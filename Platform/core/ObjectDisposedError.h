// What an operation on a disposed object raises (System.ObjectDisposedException).
#pragma once

#include <stdexcept>
#include <string>

namespace Platform {

class ObjectDisposedError : public std::logic_error {
public:
    explicit ObjectDisposedError(std::string objectName)
        : std::logic_error("Cannot access a disposed object. Object name: '" + objectName + "'."),
          objectName_(std::move(objectName))
    {
    }
    const std::string& ObjectName() const { return objectName_; }

private:
    std::string objectName_;
};

} // namespace Platform
