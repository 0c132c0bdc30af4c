// The switches of Lumira's ICC profile tool, which the display service runs
// with its own rights: built here only, from device data that is checked
// first. A monitor's PnP id is the only device text that reaches the command
// line, and only as three letters A-Z and four hexadecimal digits; anything
// else builds nothing, so nothing is sent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Lumira::IccToolSwitches {

// The tool's texts are cut at this many bytes by the request record.
inline constexpr std::size_t MaxLength = 99;
// Added when a display of this model is present.
inline constexpr std::string_view DisplayModel = "SDC416C";

// The view-mode load switches, by the panel family they load for.
enum class ViewModeLoad { SecondAllInOne, AllInOne, Pelto, Generic, SrgbPelto, Srgb };

std::string_view SwitchOf(ViewModeLoad load);

bool IsPnpId(std::string_view text);

// "<switch> <pnp id> <mode>", then " /displaymodel=SDC416C" when asked for;
// none for a PnP id that is not one or a text that would not fit.
std::optional<std::string> ViewMode(ViewModeLoad load, std::string_view pnpId, std::int32_t mode,
                                    bool withDisplayModel);

// The factory-calibration install switches, by the panel family.
enum class CalibrationInstall { ProductDisplay, SecondAllInOne, AllInOne, Pelto, Generic, SrgbPelto, Srgb };

std::string_view SwitchOf(CalibrationInstall install);

// "<switch> <pnp id>", then " /displaymodel=SDC416C" when asked for; none as above.
std::optional<std::string> Calibration(CalibrationInstall install, std::string_view pnpId, bool withDisplayModel);

} // namespace Lumira::IccToolSwitches
