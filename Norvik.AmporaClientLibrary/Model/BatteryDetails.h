// The battery status page's five display texts; all absent in a new record.
#pragma once

#include <optional>
#include <string>

namespace Norvik::AmporaClientLibrary::Model {

struct BatteryDetails {
    std::optional<std::string> DesignCapacity;     // design energy, "51 WHr"
    std::optional<std::string> FullChargeCapacity; // health, "86%"
    std::optional<std::string> Temperature;        // "87.8°F (31.0°C)"
    std::optional<std::string> SerialNumber;
    std::optional<std::string> CycleCount;
};

} // namespace Norvik::AmporaClientLibrary::Model
