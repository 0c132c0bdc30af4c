// The simulated machine's power facts: whether a power supply is connected
// and what its batteries together report. Read by the power stand-ins; kept
// under "power" in machine.json:
//   {"supply": "Adequate" | "Inadequate" | "NotPresent",
//    "energySaver": 0 (disabled) | 1 (off) | 2 (on),
//    "battery": {"status": "NotPresent" | "Discharging" | "Idle" | "Charging",
//                "designCapacityMwh": 57000, "fullChargeCapacityMwh": 52000,
//                "remainingCapacityMwh": 41600, "chargeRateMw": 0}}
// A capacity or rate given as null is not reported.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace Platform {

struct MachineBattery {
    std::string status = "Idle";
    std::optional<std::int32_t> designCapacityMwh = 57000;
    std::optional<std::int32_t> fullChargeCapacityMwh = 52000;
    std::optional<std::int32_t> remainingCapacityMwh = 41600;
    std::optional<std::int32_t> chargeRateMw = 0;

    friend bool operator==(const MachineBattery&, const MachineBattery&) = default;
};

struct MachinePower {
    std::string supply = "Adequate";
    std::int32_t energySaver = 1;
    MachineBattery battery;

    friend bool operator==(const MachinePower&, const MachinePower&) = default;
};

// Throws std::invalid_argument for an unknown name or a value of the wrong type.
MachinePower MachinePowerFromJson(const nlohmann::json& json);
nlohmann::json MachinePowerToJson(const MachinePower& power);

} // namespace Platform
