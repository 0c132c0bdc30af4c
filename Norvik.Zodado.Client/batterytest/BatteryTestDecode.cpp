/*
 * Turns a battery's manufacturer name and serial number into warranty, cycle, calibration and
 * supplier facts, then uses supplier and manufacture date to choose the limits its cell voltages
 * are judged by. The name decoders share the same shape tests, and each has its own fallback for
 * names that match neither coded form. The deep-discharge check ties the parts together: supplier
 * first, then date, then voltages, and it leaves the flags alone when supplier or date is unknown.
 * Nothing is kept between calls; results travel as return values, output arguments and flags in
 * the caller's record.
 */
#include "Norvik.Zodado.Client/batterytest/BatteryTestDecode.h"

#include "Norvik.Zodado.Client/batterytest/BatteryTestLog.h"
#include "Norvik.Zodado.Client/krel/Diagnostics.h"

#include <optional>
#include <stdexcept>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper {

namespace {

// The character at `index`; names too short for a decoder's positions end the
// decoding here instead of reading past them.
char At(std::string_view name, std::size_t index)
{
    if (index >= name.size()) {
        throw std::out_of_range("the battery name has no character at position " + std::to_string(index));
    }
    return name[index];
}

// A plain range test, so a char with a negative value is simply no digit; std::isdigit would be
// undefined for it.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsLongForm(std::string_view name)
{
    // The && chain stops at the first mismatch, so At throws only while the pattern still fits:
    // "A" is just not long form, but "12" throws at position 2 and an empty name at position 0.
    return IsDigit(At(name, 0)) && IsDigit(At(name, 1)) && IsDigit(At(name, 2)) && At(name, 3) == '-';
}

bool IsShortForm(std::string_view name)
{
    // Needs '-' where the long form needs a digit, so no name can match both forms.
    return IsDigit(At(name, 0)) && IsDigit(At(name, 1)) && At(name, 2) == '-';
}

bool StartsWithBP(std::string_view name)
{
    return At(name, 0) == 'B' && At(name, 1) == 'P';
}

std::uint16_t WarrantyOfDigit(char digit)
{
    // Digit 8 stands for 3; the others keep their own value, so '1' gives 1 and '0' gives 0.
    const int value = digit - '0';
    return static_cast<std::uint16_t>(value == 8 ? 3 : value);
}

// 0 is left out on purpose: in a coded name it falls through to the first digit.
std::optional<std::uint16_t> CyclesOfCodeDigit(char digit)
{
    switch (digit) {
    case '1':
        return 300;
    case '2':
        return 600;
    case '3':
    case '8':
        return 1000;
    case '5':
        return 500;
    // 4, 6, 7 and 9 end here together with 0; the caller picks the fallback.
    default:
        return std::nullopt;
    }
}

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Digits of serial[from, from + count), or nullopt when any is not a digit.
std::optional<std::int32_t> Digits(std::string_view serial, std::size_t from, std::size_t count)
{
    // No bounds check here: FindDate has already made sure the range lies inside the serial. With
    // at most four digits the value cannot overflow.
    std::int32_t value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (!IsDigit(serial[i])) {
            return std::nullopt;
        }
        value = value * 10 + (serial[i] - '0');
    }
    return value;
}

// Holds the digits as found, not yet range-checked, so a month of 13 can occur until
// GetBatteryDateFromSerialNumber rejects it.
struct Date {
    std::int32_t year, month, day;
};

// The first candidate date of one order, or nullopt when there is none.
// `yearFirst`: "yyyy/mm/dd", else "mm/dd/yyyy"; both take ten characters after
// the white space.
std::optional<Date> FindDate(std::string_view serial, bool yearFirst)
{
    for (std::size_t i = 0; i < serial.size(); ++i) {
        if (!IsWhiteSpace(serial[i])) {
            continue;
        }
        // Later white space would leave even fewer characters, so the search ends instead of going
        // on. This check also keeps the fixed offsets below inside the serial.
        if (i + 10 >= serial.size()) {
            return std::nullopt;
        }
        // Offsets count from the white space at i. In "AB 2019/03/07" i is 2, so the slashes must
        // be at 7 and 10; with the month first they would be at i + 3 and i + 6.
        const std::size_t firstSlash = yearFirst ? i + 5 : i + 3;
        if (serial[firstSlash] != '/' || serial[i + 8 - (yearFirst ? 0 : 2)] != '/') {
            continue;
        }
        const auto year = yearFirst ? Digits(serial, i + 1, 4) : Digits(serial, i + 7, 4);
        const auto month = yearFirst ? Digits(serial, i + 6, 2) : Digits(serial, i + 1, 2);
        const auto day = yearFirst ? Digits(serial, i + 9, 2) : Digits(serial, i + 4, 2);
        if (year && month && day) {
            return Date{*year, *month, *day};
        }
    }
    return std::nullopt;
}

void SetFlagsForCells(BatteryData& data, const BatteryInfo& info, unsigned lowVoltageBelow)
{
    // A cell of 1800 mV sets LowVoltageDisable with a limit of 2000, but DeepDischarge with a
    // limit of 1500. A reading of 0 and readings from 3000 up set nothing. Different cells can set
    // different flags.
    for (const unsigned cell : {info.CellVoltage1, info.CellVoltage2, info.CellVoltage3, info.CellVoltage4}) {
        if (cell >= 1 && cell < lowVoltageBelow) {
            data.LowVoltageDisable = true;
        } else if (cell >= lowVoltageBelow && cell <= 2999) {
            data.DeepDischarge = true;
        }
    }
}

} // namespace

std::string_view PackSupplierName(PACK_SUPPLIER supplier)
{
    switch (supplier) {
    case PACK_SUPPLIER_SIMPLO:
        return "PACK_SUPPLIER_SIMPLO";
    case PACK_SUPPLIER_DYNAPACK:
        return "PACK_SUPPLIER_DYNAPACK";
    case PACK_SUPPLIER_STL:
        return "PACK_SUPPLIER_STL";
    case PACK_SUPPLIER_LGC:
        return "PACK_SUPPLIER_LGC";
    case PACK_SUPPLIER_SAMSUNG:
        return "PACK_SUPPLIER_SAMSUNG";
    case PACK_SUPPLIER_CELXPERT:
        return "PACK_SUPPLIER_CELXPERT";
    case PACK_SUPPLIER_PANASONIC_SANYO:
        return "PACK_SUPPLIER_PANASONIC_SANYO";
    case PACK_SUPPLIER_SONY:
        return "PACK_SUPPLIER_SONY";
    case PACK_SUPPLIER_COSMX:
        return "PACK_SUPPLIER_COSMX";
    case PACK_SUPPLIER_ATL:
        return "PACK_SUPPLIER_ATL";
    case PACK_SUPPLIER_SUNWODA:
        return "PACK_SUPPLIER_SUNWODA";
    case PACK_SUPPLIER_MAX:
        // Leaves the switch for the shared return below, which also serves values without an
        // enumerator, such as 0 or 6.
        break;
    }
    return "PACK_SUPPLIER_MAX";
}

std::uint16_t BatteryTestDecode::GetBatteryWarrantyLength(std::string_view pManufacturer) const
{
    // In a coded name a leading 0 yields 0, whereas an uncoded name starting with 0 gets 1 further
    // down.
    if (IsLongForm(pManufacturer) || IsShortForm(pManufacturer)) {
        return WarrantyOfDigit(At(pManufacturer, 0));
    }
    if (StartsWithBP(pManufacturer)) {
        return 3;
    }
    const char first = At(pManufacturer, 0);
    if (!IsDigit(first) || first == '0') {
        return 1;
    }
    return WarrantyOfDigit(first);
}

std::uint16_t BatteryTestDecode::GetBatteryDesignCycleCount(std::string_view pManufacturer) const
{
    // A cycle digit without a code falls through to the first digit: "314-" finds nothing for 4
    // and gets 1000 from the 3. In the short form both lookups read the same digit, so "41-" ends
    // at 300.
    if (IsLongForm(pManufacturer)) {
        if (const auto cycles = CyclesOfCodeDigit(At(pManufacturer, 2))) {
            return *cycles;
        }
    } else if (IsShortForm(pManufacturer)) {
        if (const auto cycles = CyclesOfCodeDigit(At(pManufacturer, 0))) {
            return *cycles;
        }
    }
    if (StartsWithBP(pManufacturer)) {
        return 1000;
    }
    const char first = At(pManufacturer, 0);
    if (!IsDigit(first)) {
        return 300;
    }
    return CyclesOfCodeDigit(first).value_or(300);
}

std::uint16_t BatteryTestDecode::GetBatteryCalibrationType(std::string_view pManufacturer) const
{
    const bool coded = IsLongForm(pManufacturer) || IsShortForm(pManufacturer);
    const char first = At(pManufacturer, 0);
    // The second character carries the type for coded names and for others that start with 1 to 9.
    // BP names have no rule of their own here and go to the tables.
    if (coded || (IsDigit(first) && first != '0')) {
        return static_cast<std::uint16_t>(At(pManufacturer, 1) - '0');
    }
    // The predicate holds its own copy of the board ID, so one lookup compares each row with the
    // same board.
    const std::string board = Commands::Diagnostics::SystemID;
    return BatteryIdentificationTables::CalibrationTypeFromTables(
        pManufacturer, [board](const SYSDIAGBATTERIESTYPE& row, std::string_view name) {
            return MatchesNameOnBoard(row, name, board);
        });
}

bool BatteryTestDecode::MatchesNameOnBoard(const SYSDIAGBATTERIESTYPE& row, std::string_view pManufacturer,
                                           std::string_view systemId)
{
    return BatteryIdentificationTables::NamesEqual(row.ManufacturerName, pManufacturer) &&
           (row.SystemID == systemId || row.SystemID == BatteryIdentificationTables::DontCare);
}

bool BatteryTestDecode::isPackSupplierValid(char c) const
{
    return IsDigit(c) || (c >= 'A' && c <= 'C');
}

PACK_SUPPLIER BatteryTestDecode::BatteryGetPackSupplier(std::string_view Manufacturer) const
{
    PACK_SUPPLIER supplier = PACK_SUPPLIER_MAX;
    // A long-form name with an invalid supplier character also fails the short-form test, so it
    // stays PACK_SUPPLIER_MAX.
    if (IsLongForm(Manufacturer) && isPackSupplierValid(At(Manufacturer, 4))) {
        const char c = At(Manufacturer, 4);
        if (c >= 'A') {
            // Letters continue after the digits: A is 10, B is 11 and C is 12, which relies on the
            // enumerator values.
            supplier = static_cast<PACK_SUPPLIER>(10 + (c - 'A'));
        } else if (c != '0' && c != '6') {
            // 0 and 6 have no enumerator, so they are left as not recognised rather than cast.
            supplier = static_cast<PACK_SUPPLIER>(c - '0');
        }
    } else if (IsShortForm(Manufacturer) && IsDigit(At(Manufacturer, 3))) {
        // The short form takes digits only; a letter here leaves the supplier unrecognised.
        const char c = At(Manufacturer, 3);
        if (c != '0' && c != '6') {
            supplier = static_cast<PACK_SUPPLIER>(c - '0');
        }
    }
    BatteryTestWriteLog("BatteryGetPackSupplier() : PackSupplier: " + std::string(PackSupplierName(supplier)) + "\n");
    return supplier;
}

bool BatteryTestDecode::GetBatteryDateFromSerialNumber(std::string_view SerialNumber, std::int32_t& MFGYear,
                                                       std::int32_t& MFGMonth, std::int32_t& MFGDay) const
{
    // The month-first order is tried only when no year-first candidate exists. A year-first
    // candidate that fails the range check below ends the search with false.
    auto date = FindDate(SerialNumber, true);
    if (!date) {
        date = FindDate(SerialNumber, false);
    }
    if (!date || date->month < 1 || date->month > 12 || date->day < 1 || date->day > 31 || date->year < 2000) {
        return false;
    }
    // Written only after all checks, so the caller's values are unchanged when the result is
    // false.
    MFGYear = date->year;
    MFGMonth = date->month;
    MFGDay = date->day;
    return true;
}

void BatteryTestDecode::BatteryCheckDeepDischargeAndLowVoltage(BatteryData& batteryData,
                                                               const BatteryInfo& batteryInfo) const
{
    // Supplier and date are both required before the switch, even for suppliers whose batteries
    // are then not checked at all.
    const PACK_SUPPLIER supplier = BatteryGetPackSupplier(batteryData.Manufacturer);
    if (supplier == PACK_SUPPLIER_MAX) {
        BatteryTestWriteLog("BatteryCheckDeepDischargeAndLowVoltage(): Failed getting Battery Pack Supplier.\n");
        return;
    }
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int32_t day = 0;
    if (!GetBatteryDateFromSerialNumber(batteryData.SerialNumber, year, month, day)) {
        BatteryTestWriteLog("BatteryCheckDeepDischargeAndLowVoltage: Failed getting Battery Manufacture Date.\n");
        return;
    }
    const std::string name(PackSupplierName(supplier));
    switch (supplier) {
    case PACK_SUPPLIER_SONY:
    case PACK_SUPPLIER_STL:
    case PACK_SUPPLIER_CELXPERT:
        BatteryTestWriteLog("Do not check for Deep Discharge or Low Voltage. Battery Pack Supplier Index is " + name +
                            "\n");
        return;
    case PACK_SUPPLIER_SAMSUNG:
    case PACK_SUPPLIER_LGC:
        // Packs of these two suppliers are checked from 2018 on, with the 1500 limit alone.
        if (year < 2018) {
            BatteryTestWriteLog("Do not check for Deep Discharge or Low Voltage. Battery Pack Supplier is " + name +
                                "Date : " + std::to_string(month) + "/" + std::to_string(day) + "/" +
                                std::to_string(year) + "\n");
            return;
        }
        break;
    case PACK_SUPPLIER_DYNAPACK:
        if (year < 2018) {
            // This pass comes on top of the common one at the end. For a 2017 pack, a cell of 1800
            // mV sets LowVoltageDisable here and DeepDischarge there, so both flags end up set.
            SetFlagsForCells(batteryData, batteryInfo, 2000);
        }
        break;
    case PACK_SUPPLIER_SIMPLO:
        if (year < 2015) {
            SetFlagsForCells(batteryData, batteryInfo, 2000);
        }
        break;
    default:
        break;
    }
    // Reached by every supplier that did not return above, including those in the default case.
    SetFlagsForCells(batteryData, batteryInfo, 1500);
}

bool BatteryTestDecode::BatteryTestWriteLog(std::string_view Message) const
{
    // Blocks until the entry is written, unlike WriteLog, which hands the task back to the caller.
    return WriteBatteryTestLog(Message);
}

Platform::Task<void> BatteryTestDecode::WriteLog(std::string Message) const
{
    return WriteBatteryTestLogAsync(std::move(Message));
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper
