/*
 * Checks how BatteryTestDecode derives warranty, calibration type, cycle count, supplier and
 * manufacture date from a pack's manufacturer name and serial number. The last test joins these
 * steps: supplier and date together decide whether cell voltages are judged at all and which flags
 * are set. Decisions also show in the battery test log, so tests that read it delete the file
 * before each case. Some lookups depend on Diagnostics::SystemID, which is static and must be set
 * before the call.
 */
#include "Norvik.Zodado.Client/tests/BatteryTestSupport.h"

#include "Norvik.Zodado.Client/batterytest/BatteryTestDecode.h"

#include <stdexcept>

namespace Norvik::Zodado::Client::Testing {
namespace {

using namespace SDKs::KrelSDK::Helper;

class BatteryTestDecodeTest : public BatteryTestFixture {};

TEST_F(BatteryTestDecodeTest, CodedAndFreeNames)
{
    struct Case {
        const char* name;
        std::uint16_t warranty, calibration, cycles;
        PACK_SUPPLIER supplier;
    };
    // In the hyphenated rows that yield a supplier, the character after the hyphen goes with it: 5
    // for Samsung, 9 for Sony, B for ATL, 7 for Celxpert. PACK_SUPPLIER_MAX is the result when
    // none is recognised. Names such as AKV-1 or BP12 take their numbers as whole names, not from
    // digit positions.
    const Case cases[] = {
        {"323-5AB", 3, 2, 1000, PACK_SUPPLIER_SAMSUNG},
        {"81-9X", 3, 1, 1000, PACK_SUPPLIER_SONY},
        {"BP12", 3, 4, 1000, PACK_SUPPLIER_MAX},
        {"5X", 5, 40, 500, PACK_SUPPLIER_MAX},
        {"216-6AB", 2, 1, 600, PACK_SUPPLIER_MAX},   // "6" ends at the long form; cycles by the first digit
        {"310-BAB", 3, 1, 1000, PACK_SUPPLIER_ATL},  // 0 falls through to the first digit
        {"02-7Q", 0, 2, 300, PACK_SUPPLIER_CELXPERT},
        {"03K-VTR", 1, 1, 300, PACK_SUPPLIER_MAX},  // first table
        {"AKV-1", 1, 3, 300, PACK_SUPPLIER_MAX},
        {"akv-1", 1, 3, 300, PACK_SUPPLIER_MAX},    // letter case ignored
    };
    const BatteryTestDecode decode;
    for (const auto& c : cases) {
        EXPECT_EQ(decode.GetBatteryWarrantyLength(c.name), c.warranty) << c.name;
        EXPECT_EQ(decode.GetBatteryCalibrationType(c.name), c.calibration) << c.name;
        EXPECT_EQ(decode.GetBatteryDesignCycleCount(c.name), c.cycles) << c.name;
        // Removed after the three numeric lookups, so the comparison below sees what the supplier
        // lookup alone wrote and can demand exactly one entry.
        std::filesystem::remove(LogPath());
        EXPECT_EQ(decode.BatteryGetPackSupplier(c.name), c.supplier) << c.name;
        EXPECT_EQ(LogEntries(), std::vector<std::string>{"BatteryGetPackSupplier() : PackSupplier: " +
                                                         std::string(PackSupplierName(c.supplier)) + "\n"});
    }
}

TEST_F(BatteryTestDecodeTest, NamesTooShortForTheirPositionsFailWithoutReadingPastThem)
{
    const BatteryTestDecode decode;
    // The decoders index into the name by position, so a name that ends too early must raise
    // std::out_of_range. Length alone does not decide: the two-character 5X decodes in the table
    // above, while 12 fails.
    for (const char* name : {"", "3", "12", "123"}) {
        EXPECT_THROW(decode.GetBatteryWarrantyLength(name), std::out_of_range) << name;
        EXPECT_THROW(decode.GetBatteryCalibrationType(name), std::out_of_range) << name;
        EXPECT_THROW(decode.GetBatteryDesignCycleCount(name), std::out_of_range) << name;
    }
    EXPECT_THROW(decode.GetBatteryWarrantyLength("B"), std::out_of_range);
    // The supplier is read after the hyphen, at index 4 in the long form and index 3 in the short
    // one; both names here stop exactly before it.
    EXPECT_THROW(decode.BatteryGetPackSupplier("323-"), std::out_of_range);
    EXPECT_THROW(decode.BatteryGetPackSupplier("81-"), std::out_of_range);
    // A single character is enough when the name is a known one, so the failure for B comes from
    // its not being found.
    EXPECT_EQ(decode.GetBatteryWarrantyLength("A"), 1);
}

TEST_F(BatteryTestDecodeTest, SecondTableNamesCountOnTheirBoardOnly)
{
    const BatteryTestDecode decode;
    // The same name gives 3 on this board and 4 on the other, so a row tied to a board must be
    // skipped elsewhere and the lookup must carry on to another answer.
    Diagnostics::SystemID = "8EB1";
    EXPECT_EQ(decode.GetBatteryCalibrationType("AB-1"), 3);
    EXPECT_EQ(decode.GetBatteryCalibrationType("ab-1"), 3);
    Diagnostics::SystemID = "7D4B";
    EXPECT_EQ(decode.GetBatteryCalibrationType("AB-1"), 4);

    using Row = BatteryTestDecode::SYSDIAGBATTERIESTYPE;
    // A row marked Don't Care matches whatever the board is. Names compare without regard to
    // letter case, but board ids compare exactly, so 8EB1 does not match 8eb1.
    EXPECT_TRUE(BatteryTestDecode::MatchesNameOnBoard(Row{"XY-1", "Don't Care", 2}, "xy-1", "0000"));
    EXPECT_FALSE(BatteryTestDecode::MatchesNameOnBoard(Row{"XY-1", "8EB1", 2}, "XY-1", "8eb1"));
}

TEST_F(BatteryTestDecodeTest, ManufactureDateFromTheSerialNumber)
{
    struct Case {
        const char* serial;
        bool found;
        std::int32_t year = 0, month = 0, day = 0;
    };
    // A candidate is the ten characters after a blank or tab, with slashes in year-first or
    // month-first positions. Text of another shape, such as 2019-07-15, is passed over and the
    // scan goes on to the next blank. A candidate of the right shape with a bad month ends the
    // search instead.
    const Case cases[] = {
        {"ABC 2019/07/15", true, 2019, 7, 15},
        {"ABC 07/15/2019", true, 2019, 7, 15},
        {"ABC\t2001/12/31", true, 2001, 12, 31},
        {"ABC 2019/13/01", false},    // the first candidate decides
        {"ABC 1999/01/01", false},
        {"ABC 2019/07/1", false},      // fewer than ten characters follow
        {"X 2019-07-15 2020/01/02", true, 2020, 1, 2},
        {"ABC 2019/0A/15", false},
        {"", false},
    };
    const BatteryTestDecode decode;
    for (const auto& c : cases) {
        // Seeded with -1, a value no date has, so a failed search that still wrote the year would
        // show.
        std::int32_t year = -1, month = -1, day = -1;
        EXPECT_EQ(decode.GetBatteryDateFromSerialNumber(c.serial, year, month, day), c.found) << c.serial;
        if (c.found) {
            EXPECT_EQ(std::tie(year, month, day), std::tie(c.year, c.month, c.day)) << c.serial;
        } else {
            EXPECT_EQ(year, -1) << c.serial;
        }
    }
}

TEST_F(BatteryTestDecodeTest, DeepDischargeAndLowVoltageBySupplierAndDate)
{
    struct Case {
        const char* name;
        const char* manufacturer;
        const char* serial;
        std::uint16_t cell;
        bool deepDischarge, lowVoltage;
        const char* lastLine;
    };
    // The two Dynapack rows differ in date alone: at 1700 mV the 2016 pack gets both flags, the
    // 2018 pack just deep discharge. Samsung packs from 2017 are not judged even at 1000 mV, while
    // one from 2018 at 1499 mV gets low voltage. The serial S20180304 has no blank before its
    // digits, so no date is found and the check stops.
    const Case cases[] = {
        {"sony is not checked", "31-9X", "S 2016/01/01", 1000, false, false,
         "Do not check for Deep Discharge or Low Voltage. Battery Pack Supplier Index is PACK_SUPPLIER_SONY\n"},
        {"dynapack 2016 legacy and standard", "323-2AB", "S 2016/01/01", 1700, true, true,
         "BatteryGetPackSupplier() : PackSupplier: PACK_SUPPLIER_DYNAPACK\n"},
        {"dynapack 2018 standard", "323-2AB", "S 2018/01/01", 1700, true, false,
         "BatteryGetPackSupplier() : PackSupplier: PACK_SUPPLIER_DYNAPACK\n"},
        {"samsung before 2018", "323-5AB", "S 2017/03/04", 1000, false, false,
         "Do not check for Deep Discharge or Low Voltage. Battery Pack Supplier is PACK_SUPPLIER_SAMSUNGDate : "
         "3/4/2017\n"},
        {"samsung 2018 low voltage", "323-5AB", "S 2018/03/04", 1499, false, true,
         "BatteryGetPackSupplier() : PackSupplier: PACK_SUPPLIER_SAMSUNG\n"},
        {"unknown supplier", "AKV-1", "S 2018/03/04", 1000, false, false,
         "BatteryCheckDeepDischargeAndLowVoltage(): Failed getting Battery Pack Supplier.\n"},
        {"no date", "323-1AB", "S20180304", 1000, false, false,
         "BatteryCheckDeepDischargeAndLowVoltage: Failed getting Battery Manufacture Date.\n"},
        {"3000 mV is fine", "323-1AB", "S 2014/01/01", 3000, false, false,
         "BatteryGetPackSupplier() : PackSupplier: PACK_SUPPLIER_SIMPLO\n"},
    };
    const BatteryTestDecode decode;
    for (const auto& c : cases) {
        std::filesystem::remove(LogPath());
        BatteryData data;
        data.Manufacturer = c.manufacturer;
        data.SerialNumber = c.serial;
        BatteryInfo info;
        // Cell 1 is healthy in each row and cell 3 carries the value under test, so a single low
        // cell is enough to raise a flag.
        info.CellVoltage1 = 3900;
        info.CellVoltage3 = c.cell; // cells of 0 never count
        decode.BatteryCheckDeepDischargeAndLowVoltage(data, info);
        EXPECT_EQ(data.DeepDischarge, c.deepDischarge) << c.name;
        EXPECT_EQ(data.LowVoltageDisable, c.lowVoltage) << c.name;
        // The last line tells why nothing was flagged: an early exit logs its reason, whereas a
        // check that goes through ends with the supplier line.
        EXPECT_EQ(LogEntries().back(), c.lastLine) << c.name;
    }

    BatteryData flagged;
    flagged.Manufacturer = "31-9X";
    flagged.SerialNumber = "S 2016/01/01";
    flagged.DeepDischarge = true;
    // This is the Sony pack whose check ends early, and the default BatteryInfo gives no low cell,
    // so nothing in the call touches the flag set above.
    decode.BatteryCheckDeepDischargeAndLowVoltage(flagged, BatteryInfo{});
    EXPECT_TRUE(flagged.DeepDischarge) << "the check never clears a flag";
}

} // namespace
} // namespace Norvik::Zodado::Client::Testing
