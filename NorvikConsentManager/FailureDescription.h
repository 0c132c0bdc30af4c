// The text that follows a log line's prefix when a failure is caught: its kind
// and message, e.g. "Platform::HResultError (0x80004005): InvalidFieldValues".
#pragma once

#include <exception>
#include <string>

namespace NorvikConsentManager {

// Never throws; an exception that is not a std::exception reads "unknown exception".
std::string DescribeFailure(const std::exception_ptr& failure) noexcept;
// The message alone ("" for a failure without one).
std::string FailureMessage(const std::exception_ptr& failure) noexcept;

} // namespace NorvikConsentManager
