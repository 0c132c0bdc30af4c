#include "Platform/machine/MachinePower.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <stdexcept>

namespace Platform {

namespace {

using json = nlohmann::json;

std::string Name(const json& j, const char* key, std::string fallback, std::initializer_list<const char*> names)
{
    const auto it = j.find(key);
    if (it == j.end()) {
        return fallback;
    }
    if (!it->is_string()) {
        throw std::invalid_argument(std::string("not a name: ") + key);
    }
    for (const char* name : names) {
        if (*it == name) {
            return name;
        }
    }
    throw std::invalid_argument(std::string("unknown ") + key + ": " + it->get<std::string>());
}

std::optional<std::int32_t> Amount(const json& j, const char* key, std::optional<std::int32_t> fallback)
{
    const auto it = j.find(key);
    if (it == j.end()) {
        return fallback;
    }
    if (it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_number_integer() || it->get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
        it->get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()) {
        throw std::invalid_argument(std::string("not a 32-bit number: ") + key);
    }
    return static_cast<std::int32_t>(it->get<std::int64_t>());
}

json AmountToJson(const std::optional<std::int32_t>& value) { return value ? json(*value) : json(nullptr); }

} // namespace

MachinePower MachinePowerFromJson(const json& j)
{
    if (!j.is_object()) {
        throw std::invalid_argument("\"power\" is no object");
    }
    MachinePower power;
    power.supply = Name(j, "supply", power.supply, {"Adequate", "Inadequate", "NotPresent"});
    if (const auto battery = j.find("battery"); battery != j.end()) {
        if (!battery->is_object()) {
            throw std::invalid_argument("\"battery\" is no object");
        }
        auto& b = power.battery;
        b.status = Name(*battery, "status", b.status, {"NotPresent", "Discharging", "Idle", "Charging"});
        b.designCapacityMwh = Amount(*battery, "designCapacityMwh", b.designCapacityMwh);
        b.fullChargeCapacityMwh = Amount(*battery, "fullChargeCapacityMwh", b.fullChargeCapacityMwh);
        b.remainingCapacityMwh = Amount(*battery, "remainingCapacityMwh", b.remainingCapacityMwh);
        b.chargeRateMw = Amount(*battery, "chargeRateMw", b.chargeRateMw);
    }
    return power;
}

json MachinePowerToJson(const MachinePower& power)
{
    const auto& b = power.battery;
    return {{"supply", power.supply},
            {"battery",
             {{"status", b.status},
              {"designCapacityMwh", AmountToJson(b.designCapacityMwh)},
              {"fullChargeCapacityMwh", AmountToJson(b.fullChargeCapacityMwh)},
              {"remainingCapacityMwh", AmountToJson(b.remainingCapacityMwh)},
              {"chargeRateMw", AmountToJson(b.chargeRateMw)}}}};
}

} // namespace Platform
