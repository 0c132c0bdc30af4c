// The battery identification tables of the battery test: calibration types by
// battery manufacturer code, for codes whose own characters do not carry it.
//
// The rows are a data set built into the program (BatteryIdentificationData.cpp,
// written by scripts/generate_battery_tables.py). They are kept exactly as the
// data set gives them: duplicate rows and rows that disagree on a type stay in
// place, and the first matching row in table order decides.
//
// The battery test's decoder (`BatteryTestDecode`) reads these tables through
// its calibration-type lookup; it aliases the record as its own
// `SYSDIAGBATTERIESTYPE`.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper {

class BatteryIdentificationTables {
public:
    BatteryIdentificationTables() = delete;

    struct SYSDIAGBATTERIESTYPE {
        std::string_view ManufacturerName; // a battery manufacturer-name code
        std::string_view SystemID;         // four upper-case hex digits, or "Don't Care"
        std::uint16_t Type;                // calibration type 1, 2 or 3
    };

    static constexpr std::string_view DontCare = "Don't Care";
    // The calibration type when neither table holds the name.
    static constexpr std::uint16_t UnknownCalibrationType = 4;

    // 93 rows, one per code; every row "Don't Care".
    static std::span<const SYSDIAGBATTERIESTYPE> SysDiagsManufacturerOnlyType();
    // 2,706 rows, keyed by code and system id.
    static std::span<const SYSDIAGBATTERIESTYPE> SysDiagsBatteriesType();

    // Whole-text comparison, letter case ignored under the current culture.
    static bool NamesEqual(std::string_view a, std::string_view b);

    // How a row of `SysDiagsBatteriesType` matches a manufacturer name. The
    // battery test chooses the rule (whether it brings the computer's system
    // id, and what "Don't Care" matches); until it does, `MatchesAsWritten`
    // stands.
    using BatteriesTypeRowMatch = std::function<bool(const SYSDIAGBATTERIESTYPE& row, std::string_view pManufacturer)>;
    // Both the row's code and its system id equal the name. No row of the
    // data set satisfies this.
    static bool MatchesAsWritten(const SYSDIAGBATTERIESTYPE& row, std::string_view pManufacturer);

    // The type of the first row whose code equals the name.
    static std::optional<std::uint16_t> FindManufacturerOnlyType(std::string_view pManufacturer);
    // The type of the first row that `match` accepts.
    static std::optional<std::uint16_t> FindBatteriesType(std::string_view pManufacturer,
                                                          const BatteriesTypeRowMatch& match);
    // The first table, then the second, else `UnknownCalibrationType`. The
    // battery test decodes names that begin with a digit from their own
    // characters before it gets here.
    static std::uint16_t CalibrationTypeFromTables(std::string_view pManufacturer,
                                                   const BatteriesTypeRowMatch& match = MatchesAsWritten);
};

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper
