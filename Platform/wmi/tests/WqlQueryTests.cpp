/*
 * Checks which query texts ParseWqlSelect takes by running it over two tables. One pairs each text
 * with the WqlSelect it must give, the other lists texts that must give std::nullopt. EXPECT_EQ
 * does not stop a loop, and the streamed query names the text that failed.
 */
#include "Platform/wmi/WqlQuery.h"

#include <gtest/gtest.h>

namespace {

using Platform::ParseWqlSelect;
using Platform::WqlSelect;

struct Accepted {
    const char* query;
    // The selected properties in query order, empty for *, then the class name spelled as in the
    // query.
    WqlSelect expected;
};

TEST(WqlQuery, AcceptsTheSelectFromForm)
{
    const Accepted cases[] = {
        {"SELECT * FROM Win32_BaseBoard", {{}, "Win32_BaseBoard"}},
        {"  select   *   from\tWin32_BaseBoard \r\n", {{}, "Win32_BaseBoard"}},
        {"SELECT *FROM WmiMonitorBrightness", {{}, "WmiMonitorBrightness"}},
        {"SELECT Product FROM Win32_BaseBoard", {{"Product"}, "Win32_BaseBoard"}},
        {"SELECT InstanceID,SettingIndexValue , _x1 FROM Win32_PowerSettingDataIndex",
         {{"InstanceID", "SettingIndexValue", "_x1"}, "Win32_PowerSettingDataIndex"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseWqlSelect(c.query), std::optional<WqlSelect>(c.expected)) << c.query;
    }
}

TEST(WqlQuery, RefusesEverythingElse)
{
    // Among the rules held here: a comma needs a property on both sides, a class name cannot start
    // with a digit, and FROM cannot itself be the class.
    const char* refused[] = {
        "",
        "SELECT * FROM",
        "SELECT FROM Win32_BaseBoard",
        "SELECT * FROM Win32_BaseBoard WHERE Product = '1'",
        "SELECT * FROM Win32_BaseBoard, Win32_BIOS",
        "SELECT *, Product FROM Win32_BaseBoard",
        "SELECT Product, FROM Win32_BaseBoard",
        "SELECT Product Tag FROM Win32_BaseBoard",
        "SELECT * FROM 1Class",
        "SELECT * FROM Win32_BaseBoard;",
        "SELECT * FROM Win32_Base-Board",
        "SELECT * FROM FROM",
        "ASSOCIATORS OF {Win32_BaseBoard}",
        "DELETE * FROM Win32_BaseBoard",
        "SELECT * FROM Win32_BaseBoard\x01",
    };
    for (const char* query : refused) {
        EXPECT_EQ(ParseWqlSelect(query), std::nullopt) << query;
    }
}

} // namespace
