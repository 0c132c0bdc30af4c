// The operating system's version for an event envelope, read anew each time
// from the local machine's "SOFTWARE\Microsoft\Windows NT\CurrentVersion":
// "major.minor.build.revision", or "Unknown" when any of the four is missing.
#pragma once

#include <string>

namespace Telmora {

std::string OperatingSystemVersion();

} // namespace Telmora
