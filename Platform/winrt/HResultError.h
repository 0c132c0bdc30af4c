// A failure that the Windows Runtime reports as an HRESULT with a message.
#pragma once

#include "Platform/core/WinTypes.h"

#include <stdexcept>
#include <string>

namespace Platform {

class HResultError : public std::runtime_error {
public:
    HResultError(HRESULT code, const std::string& message) : std::runtime_error(message), code_(code) {}

    HRESULT Code() const noexcept { return code_; }

private:
    HRESULT code_;
};

} // namespace Platform
