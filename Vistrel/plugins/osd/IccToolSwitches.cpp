/*
 * Turns a panel family, a PnP id and optional extras into the argument text for the ICC profile
 * tool. The two public builders differ only in their switch table and in whether a mode number
 * follows; both go through Build, which checks the id first and the length last. A caller gets
 * either a complete text or none, never a shortened one.
 */
#include "Vistrel/plugins/osd/IccToolSwitches.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace Lumira::IccToolSwitches {

namespace {

bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

} // namespace

std::string_view SwitchOf(ViewModeLoad load)
{
    switch (load) {
    case ViewModeLoad::SecondAllInOne: return "/lvarlo2";
    case ViewModeLoad::AllInOne: return "/llbl";
    case ViewModeLoad::Pelto: return "/lpelto";
    case ViewModeLoad::Generic: return "/l";
    case ViewModeLoad::SrgbPelto: return "/lsrgbpelto";
    case ViewModeLoad::Srgb: return "/lsrgb";
    }
    // Reached only by a value outside the enumerators, which then loads as plain sRGB does.
    return "/lsrgb";
}

std::string_view SwitchOf(CalibrationInstall install)
{
    switch (install) {
    case CalibrationInstall::ProductDisplay: return "/i3";
    case CalibrationInstall::SecondAllInOne: return "/ivarlo2";
    case CalibrationInstall::AllInOne: return "/iwglbl";
    case CalibrationInstall::Pelto: return "/iwgpelto";
    case CalibrationInstall::Generic: return "/iwg";
    case CalibrationInstall::SrgbPelto: return "/isrgbpelto";
    case CalibrationInstall::Srgb: return "/isrgb";
    }
    // As for the view modes, a value outside the enumerators falls back to the sRGB switch.
    return "/isrgb";
}

bool IsPnpId(std::string_view text)
{
    // The length is tested first because the iterator steps of 3 need that many characters.
    // "SDC416C" passes; "SDC416G" fails on its last character, and "sdc416C" on its first.
    return text.size() == 7 && std::all_of(text.begin(), text.begin() + 3, IsUpperLetter) &&
           std::all_of(text.begin() + 3, text.end(), IsHexDigit);
}

namespace {

// "<switch> <pnp id>[ <mode>][ /displaymodel=...]", or none.
std::optional<std::string> Build(const char* caller, std::string_view name, std::string_view pnpId,
                                 std::optional<std::int32_t> mode, bool withDisplayModel)
{
    if (!IsPnpId(pnpId)) {
        // Only the length of the rejected text is traced, not the text itself.
        DebugPrintW("[IccToolSwitches::%s] not a PnP id (%d bytes); the tool is not run.\n", caller,
                    static_cast<int>(pnpId.size()));
        return std::nullopt;
    }
    // A string_view need not end in a zero byte, which %s relies on, so both views are copied into
    // strings.
    const std::string switchName(name);
    const std::string id(pnpId);
    // Each optional part brings its own leading blank, so leaving one out leaves no gap. With mode
    // 3 and the model the text reads "/lpelto SDC416C 3 /displaymodel=SDC416C".
    const std::string number = mode ? " " + std::to_string(*mode) : std::string();
    const std::string model = withDisplayModel ? " /displaymodel=" + std::string(DisplayModel) : std::string();
    // One byte more than the limit, for the terminating zero: 99 characters fit in 100 bytes.
    std::array<char, MaxLength + 1> buffer{};
    const int length = std::snprintf(buffer.data(), buffer.size(), "%s %s%s%s", switchName.c_str(), id.c_str(),
                                     number.c_str(), model.c_str());
    // snprintf returns the length the whole text needs, even when it cut the output, so a result
    // of 100 or more reveals a text that did not fit.
    if (length < 0 || static_cast<std::size_t>(length) > MaxLength) {
        return std::nullopt; // cut switches would run the tool with other arguments
    }
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

} // namespace

std::optional<std::string> ViewMode(ViewModeLoad load, std::string_view pnpId, std::int32_t mode,
                                    bool withDisplayModel)
{
    return Build("ViewMode", SwitchOf(load), pnpId, mode, withDisplayModel);
}

std::optional<std::string> Calibration(CalibrationInstall install, std::string_view pnpId, bool withDisplayModel)
{
    // Passing no mode drops the number; a mode of 0 would be written as " 0".
    return Build("Calibration", SwitchOf(install), pnpId, std::nullopt, withDisplayModel);
}

} // namespace Lumira::IccToolSwitches
