// What a WMI object holds: property name -> value. Property, class and
// namespace names compare without regard to case, as WMI compares them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Platform {

// null, boolean, 32-bit integer (CIM's 32-bit unsigned too, as WMI hands it
// over as a signed VARIANT), text or an array of bytes.
using WmiValue = std::variant<std::monostate, bool, std::int32_t, std::string, std::vector<std::uint8_t>>;

// One instance: its properties in the order they were given.
using WmiRow = std::vector<std::pair<std::string, WmiValue>>;

// The property's value; nullptr when the row has no such property.
const WmiValue* FindWmiProperty(const WmiRow& row, std::string_view name);

} // namespace Platform
