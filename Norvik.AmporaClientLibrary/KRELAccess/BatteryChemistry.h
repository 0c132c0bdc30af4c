// The battery's chemistry: four ASCII characters at bytes 86-89 of the
// firmware's battery-information reply (type 7, 128 bytes). Shared by every
// copy of the settings access, each of which first checks its own road.
#pragma once

#include <cstdint>
#include <string>

namespace Norvik::AmporaClientLibrary::KRELAccess {

// False for a refusal or a reply too short to hold the chemistry (the text is
// then untouched); service failures are thrown.
bool ReadBatteryChemistry(std::int32_t batteryIndex, std::string& chemistry);

} // namespace Norvik::AmporaClientLibrary::KRELAccess
