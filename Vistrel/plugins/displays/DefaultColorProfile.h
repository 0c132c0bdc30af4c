// The Windows default colour profile of a monitor: the current user's ICC
// RGB working-space profile, by file name.
#pragma once

#include <string>

namespace Lumira {

// The profile's file name for the monitor's device id; empty when there is none.
std::string DefaultProfileName(const std::string& monitorDeviceId);

} // namespace Lumira
