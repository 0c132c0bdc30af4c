// The package's custom capability, which lets its processes call Norvik's
// system service in process. The system grants it to every process of the
// package; a process can be started without it (the variable
// NORVIK_CUSTOM_CAPABILITY=withheld, read once), and the service then turns
// that process away as it turns away a package that lacks the capability.
// Processes outside the package (the full-trust desktop component) are not
// bound by it: the full-trust launcher starts them without the variable.
#pragma once

#include <string_view>

namespace Platform {

inline constexpr std::string_view CustomCapabilityVariable = "NORVIK_CUSTOM_CAPABILITY";
inline constexpr std::string_view CustomCapabilityWithheld = "withheld";

// Whether this process holds the capability.
bool HasCustomCapability();
// Tests withhold it (true) or grant it again (false); a reset reads the variable again.
void WithholdCustomCapabilityForTest(bool withheld);

} // namespace Platform
