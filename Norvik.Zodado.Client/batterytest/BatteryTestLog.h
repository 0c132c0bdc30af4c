// The battery test log that support staff read: "BatteryTest.log" in the
// package's local cache folder, created when missing and only ever appended to.
// Each entry is the local time in the current culture ("yyyy-MM-dd h:mm:ss tt"),
// ": ", then the message as given; messages carry their own line feeds.
//
// A failed append throws BatteryTestLogError, so the step that logged fails
// with it.
#pragma once

#include "Platform/async/Task.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper {

inline constexpr std::string_view BatteryTestLogFileName = "BatteryTest.log";

class BatteryTestLogError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Appends one entry.
Platform::Task<void> WriteBatteryTestLogAsync(std::string message);
// Appends one entry on a worker and waits for it; true, or throws.
bool WriteBatteryTestLog(std::string_view message);

// The text of a flag in the log: "TRUE" or "FALSE".
inline const char* LogFlag(bool value)
{
    return value ? "TRUE" : "FALSE";
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper
