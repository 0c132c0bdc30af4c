// "PowerButtonConfig.xml": the power-button settings the on-screen-display
// plug-in replaced, by the WMI instance identifier of each setting, as
// top-level elements <power_button><key value="id"/><value value="n"/></power_button>.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Lumira {

using PowerButtonSettings = std::map<std::string, std::int32_t>;

// Nothing for text that is not XML (an empty file included) or nests too
// deep. An entry without a key, or whose value is not a 32-bit decimal, is
// skipped: restoring it would put back a value nobody had.
std::optional<PowerButtonSettings> ParsePowerButtonConfig(std::string_view text);
// In key order, with the XML library's default formatting.
std::string FormatPowerButtonConfig(const PowerButtonSettings& settings);

} // namespace Lumira
