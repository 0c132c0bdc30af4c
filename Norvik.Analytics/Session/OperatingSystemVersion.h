// The operating system's version as "major.minor.build.revision", from the
// device-family version, read once per process.
#pragma once

#include <string>

namespace Norvik::Analytics::Session {

std::string OperatingSystemVersion();
void ResetOperatingSystemVersionForTest();

} // namespace Norvik::Analytics::Session
