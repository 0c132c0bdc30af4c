// The component's public delegate types: Done (no arguments) and an error with its message.
#pragma once

#include <functional>
#include <string>

namespace NorvikPrivacyConsentUI {

using Handler = std::function<void()>;
using ErrorHandler = std::function<void(const std::string&)>;

} // namespace NorvikPrivacyConsentUI
