/*
 * Finds a battery's calibration type from its manufacturer name by scanning two built-in tables
 * from the top. The table with names alone is asked first, and the larger one is searched under a
 * row rule the caller supplies. A miss travels as an empty optional until the last step turns it
 * into the unknown type.
 */
#include "Norvik.Zodado.Client/batterytables/BatteryIdentificationTables.h"

#include "Platform/winrt/Culture.h"

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper {

bool BatteryIdentificationTables::NamesEqual(std::string_view a, std::string_view b)
{
    return Platform::CurrentCulture().EqualsIgnoreCase(a, b);
}

bool BatteryIdentificationTables::MatchesAsWritten(const SYSDIAGBATTERIESTYPE& row, std::string_view pManufacturer)
{
    return NamesEqual(row.ManufacturerName, pManufacturer) && NamesEqual(row.SystemID, pManufacturer);
}

std::optional<std::uint16_t> BatteryIdentificationTables::FindManufacturerOnlyType(std::string_view pManufacturer)
{
    for (const auto& row : SysDiagsManufacturerOnlyType()) {
        if (NamesEqual(row.ManufacturerName, pManufacturer)) {
            return row.Type;
        }
    }
    return std::nullopt;
}

std::optional<std::uint16_t> BatteryIdentificationTables::FindBatteriesType(std::string_view pManufacturer,
                                                                           const BatteriesTypeRowMatch& match)
{
    // Calling an empty std::function would throw, so a missing rule counts as no match.
    if (!match) {
        return std::nullopt;
    }
    for (const auto& row : SysDiagsBatteriesType()) {
        if (match(row, pManufacturer)) {
            return row.Type;
        }
    }
    return std::nullopt;
}

std::uint16_t BatteryIdentificationTables::CalibrationTypeFromTables(std::string_view pManufacturer,
                                                                    const BatteriesTypeRowMatch& match)
{
    // A hit here ends the lookup, so the second table and the caller's rule are not consulted.
    if (auto type = FindManufacturerOnlyType(pManufacturer)) {
        return *type;
    }
    if (auto type = FindBatteriesType(pManufacturer, match)) {
        return *type;
    }
    return UnknownCalibrationType;
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper
