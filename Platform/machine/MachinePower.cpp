/*
 * Converts the power supply, energy saver and battery facts between JSON and MachinePower. Reading
 * starts from a default MachinePower and replaces only what the JSON names, so a partial object is
 * valid. Name and Amount do the checking and throw on a bad value; the exception leaves
 * MachinePowerFromJson, and no half-read result is returned.
 */
#include "Platform/machine/MachinePower.h"

#include "Platform/json/JsonRead.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace Platform {

namespace {

using json = nlohmann::json;

// Only a text from the JSON is compared with the names, exactly and with case; the fallback is
// returned unchecked, so a default has to be a valid name itself.
std::string Name(const json& j, const char* key, std::string fallback, std::initializer_list<const char*> names)
{
    const json* member = JsonMember(j, key);
    if (!member) {
        return fallback;
    }
    const auto text = JsonAs<std::string>(*member);
    if (!text) {
        throw std::invalid_argument(std::string("not a name: ") + key);
    }
    for (const char* name : names) {
        if (*text == name) {
            return name;
        }
    }
    throw std::invalid_argument(std::string("unknown ") + key + ": " + *text);
}

// Keeps three cases apart: a missing key gives the fallback, null gives nullopt (not reported),
// and a number gives itself. For designCapacityMwh that means 57000, nothing, or the number given.
std::optional<std::int32_t> Amount(const json& j, const char* key, std::optional<std::int32_t> fallback)
{
    const json* member = JsonMember(j, key);
    if (!member) {
        return fallback;
    }
    if (member->is_null()) {
        return std::nullopt;
    }
    const auto amount = JsonAs<std::int32_t>(*member);
    if (!amount) {
        throw std::invalid_argument(std::string("not a 32-bit number: ") + key);
    }
    return amount;
}

// Writes null rather than dropping the key, since a dropped key would be read back as the default
// amount.
json AmountToJson(const std::optional<std::int32_t>& value) { return value ? json(*value) : json(nullptr); }

} // namespace

MachinePower MachinePowerFromJson(const json& j)
{
    if (!j.is_object()) {
        throw std::invalid_argument("\"power\" is no object");
    }
    MachinePower power;
    power.supply = Name(j, "supply", power.supply, {"Adequate", "Inadequate", "NotPresent"});
    if (const json* saver = JsonMember(j, "energySaver")) {
        const auto status = JsonAs<std::int32_t>(*saver);
        // The empty check comes first because the comparisons dereference status.
        if (!status || *status < 0 || *status > 2)
            throw std::invalid_argument("\"energySaver\" is not 0, 1 or 2");
        power.energySaver = *status;
    }
    // Without a battery key the default battery stays; a battery of null is present but no object,
    // and throws.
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
            {"energySaver", power.energySaver},
            {"battery",
             {{"status", b.status},
              {"designCapacityMwh", AmountToJson(b.designCapacityMwh)},
              {"fullChargeCapacityMwh", AmountToJson(b.fullChargeCapacityMwh)},
              {"remainingCapacityMwh", AmountToJson(b.remainingCapacityMwh)},
              {"chargeRateMw", AmountToJson(b.chargeRateMw)}}}};
}

} // namespace Platform
