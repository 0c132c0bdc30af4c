// Facts read from what a battery pack reports: warranty length, design cycle
// count, calibration type and pack supplier from the manufacturer name, the
// manufacture date from the serial number, and the deep-discharge and
// low-voltage-disable flags from supplier, date and cell voltages.
//
// Coded manufacturer names (positions 0-based):
//   long form   "DDD-S..."  warranty, calibration type, design-cycle digit, supplier at 4
//   short form  "DD-S..."   warranty and design-cycle digit, calibration type, supplier at 3
// Other names start with "BP" or are looked up in the battery identification
// tables.
//
// A name too short for the positions a decoder examines throws
// std::out_of_range; the battery test ends in its failure path. Each decoder
// logs only where it says so; a failing log append throws.
#pragma once

#include "Norvik.Zodado.Client/batterytables/BatteryIdentificationTables.h"
#include "Norvik.Zodado.Client/batterytest/BatteryInfo.h"
#include "Norvik.Zodado.Client/batterytest/BatteryTestRecords.h"
#include "Platform/async/Task.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper {

enum PACK_SUPPLIER : std::int32_t {
    PACK_SUPPLIER_SIMPLO = 1,
    PACK_SUPPLIER_DYNAPACK = 2,
    PACK_SUPPLIER_STL = 3,
    PACK_SUPPLIER_LGC = 4,
    PACK_SUPPLIER_SAMSUNG = 5,
    PACK_SUPPLIER_CELXPERT = 7,
    PACK_SUPPLIER_PANASONIC_SANYO = 8,
    PACK_SUPPLIER_SONY = 9,
    PACK_SUPPLIER_COSMX = 10,
    PACK_SUPPLIER_ATL = 11,
    PACK_SUPPLIER_SUNWODA = 12,
    PACK_SUPPLIER_MAX = 13, // not recognised
};

// The member's name, e.g. "PACK_SUPPLIER_SONY".
std::string_view PackSupplierName(PACK_SUPPLIER supplier);

class BatteryTestDecode {
public:
    using SYSDIAGBATTERIESTYPE = BatteryIdentificationTables::SYSDIAGBATTERIESTYPE;

    std::uint16_t GetBatteryWarrantyLength(std::string_view pManufacturer) const;
    std::uint16_t GetBatteryDesignCycleCount(std::string_view pManufacturer) const;
    // 1..3 from the tables; 4 when neither a pattern nor a table row applies.
    std::uint16_t GetBatteryCalibrationType(std::string_view pManufacturer) const;
    // Logs the supplier found.
    PACK_SUPPLIER BatteryGetPackSupplier(std::string_view Manufacturer) const;
    // 0-9 and A-C (upper case only).
    bool isPackSupplierValid(char c) const;
    // The date after a white-space character, "yyyy/mm/dd" or "mm/dd/yyyy".
    bool GetBatteryDateFromSerialNumber(std::string_view SerialNumber, std::int32_t& MFGYear, std::int32_t& MFGMonth,
                                        std::int32_t& MFGDay) const;
    // Sets DeepDischarge and LowVoltageDisable of `batteryData`; never clears them.
    void BatteryCheckDeepDischargeAndLowVoltage(BatteryData& batteryData, const BatteryInfo& batteryInfo) const;

    // A row of the board-specific table matches the name, letter case ignored,
    // on the board `systemId` or on any board ("Don't Care").
    static bool MatchesNameOnBoard(const SYSDIAGBATTERIESTYPE& row, std::string_view pManufacturer,
                                   std::string_view systemId);

    bool BatteryTestWriteLog(std::string_view Message) const;
    Platform::Task<void> WriteLog(std::string Message) const;
};

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper
