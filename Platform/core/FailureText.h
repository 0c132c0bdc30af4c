// One wording for a failure that is logged instead of passed on, so every
// swallowed exception leaves the same kind of line in the debug output.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace Platform {

// "<what> failed: <message>" for a std::exception, otherwise
// "<what> failed with an unknown exception".
std::string FailureText(std::string_view what, const std::exception_ptr& error);

// Writes the FailureText of the exception being handled to the debug output.
// Only inside a catch block; never throws (a failure to log is dropped).
void LogCaughtException(std::string_view what) noexcept;

} // namespace Platform
