/*
 * Tests the display helpers that compare versions, read the processor generation, find the primary
 * driver version, list adapters, decode an EDID serial number and keep strings in the registry.
 * Most tests first shape the simulated machine or write registry values, then call a helper and
 * check both its return value and its output. The two are checked apart because several helpers
 * fill in a default or a zero while reporting something else.
 */
#include "Vistrel/display/tests/DisplayTestSupport.h"

#include "Platform/core/Text.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/registry/Registry.h"
#include "Vistrel/display/DisplayUtilities.h"
#include "Vistrel/display/RuntimeStrings.h"

#include <gtest/gtest.h>

namespace DisplayTesting {
namespace {

using UtilitiesTest = DisplaySdkTest;

// Writes one string value, creating its key when needed. A failed assertion here ends only this
// helper, and the calling test runs on with the failure recorded.
void SetText(HKEY hive, const std::string& path, const std::string& name, const std::string& text)
{
    HKEY key;
    ASSERT_EQ(Platform::RegCreateKeyEx(hive, path, &key), ERROR_SUCCESS);
    const std::u16string wide = Platform::Utf8ToUtf16(text);
    // The size is in bytes and includes the terminator: "ABC" is stored as (3 + 1) * 2 = 8 bytes.
    ASSERT_EQ(Platform::RegSetValueEx(key, name, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                                      static_cast<DWORD>((wide.size() + 1) * 2)),
              ERROR_SUCCESS);
    Platform::RegCloseKey(key);
}

struct VersionCase {
    const char* first;
    const char* second;
    bool lower;
};

TEST(IsVersionLowerTest, ComparesComponentByComponent)
{
    const VersionCase cases[] = {{"30.0.101.1685", "30.0.101.1692", true}, {"30.0.101.1692", "30.0.101.1685", false},
                                 {"30.0.101", "30.0.101.0", false},        {"30.0.101.0", "30.0.101", false},
                                 {"1.2", "1.2", false},                    {"30.0.101.1685", "30.0.100.9999", false},
                                 {"1.2", "1.2.0.1", true},                 {"", "0.0.1", true}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsVersionLower(c.first, c.second), c.lower) << c.first << " < " << c.second;
    }
}

TEST_F(UtilitiesTest, ProcessorGenerationFromTheBrandString)
{
    // An i7-8550U gives 85, the first two digits of its model number, and not 8. Brands without
    // such a number give 0, and so does an empty brand, yet the call still returns true.
    const std::pair<const char*, DWORD> cases[] = {{"Intel(R) Core(TM) i7-8550U CPU", 85},
                                                   {"11th Gen Intel(R) Core(TM) i7-1165G7", 11},
                                                   {"12th Gen Intel(R) Core(TM) i7-12700H", 12},
                                                   {"Intel(R) Core(TM) Ultra 7 155H", 0},
                                                   {"", 0}};
    for (const auto& [brand, expected] : cases) {
        ASSERT_TRUE(Platform::UpdateCurrentMachine([&](Platform::SimulatedMachine& m) { m.cpuBrand = brand; }));
        // Starting at 99 proves that the zero results are written by the call and are not left
        // over.
        DWORD generation = 99;
        EXPECT_TRUE(GetCpuGeneration(&generation));
        EXPECT_EQ(generation, expected) << brand;
    }
}

TEST_F(UtilitiesTest, PrimaryDriverVersionMatchesIgnoringCaseAndIsStored)
{
    const std::string cls = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}";
    // Instance 0000 holds another vendor's device, so a lookup that simply took the first instance
    // would return 31.0.15.3598 and fail the test.
    SetText(HKEY_LOCAL_MACHINE, cls + "\\0000", "MatchingDeviceId", "pci\\ven_10de&dev_25a2");
    SetText(HKEY_LOCAL_MACHINE, cls + "\\0000", "DriverVersion", "31.0.15.3598");
    SetText(HKEY_LOCAL_MACHINE, cls + "\\0001", "MatchingDeviceId", "pci\\ven_8086&dev_9a49");
    SetText(HKEY_LOCAL_MACHINE, cls + "\\0001", "DriverVersion", "30.0.101.1994");
    std::string version;
    ASSERT_TRUE(GetPrimaryDriverVersion(version));
    EXPECT_EQ(version, "30.0.101.1994");
    // The test changes nothing in the registry between the two calls, yet the second returns
    // false. A false result therefore does not by itself mean that no driver was found.
    EXPECT_FALSE(GetPrimaryDriverVersion(version));
    char stored[64];
    EXPECT_EQ(GetRuntimeString(4024, stored, sizeof stored), 1);
    EXPECT_STREQ(stored, "30.0.101.1994");
}

TEST_F(UtilitiesTest, NoMatchingClassInstanceLeavesTheVersionEmpty)
{
    std::string version;
    EXPECT_FALSE(GetPrimaryDriverVersion(version));
    EXPECT_TRUE(version.empty());
}

TEST_F(UtilitiesTest, AdaptersAreTheAttachedOrPrimarySources)
{
    std::vector<AdapterEntry> adapters;
    ASSERT_TRUE(EnumDisplayAdapters(adapters));
    ASSERT_EQ(adapters.size(), 2u);
    EXPECT_EQ(adapters[0].ordinal, 0u);
    // The ordinal counts all sources, including the skipped ones, so it can differ from the index
    // in the list: entry 1 has ordinal 2.
    EXPECT_EQ(adapters[1].ordinal, 2u);
    Platform::DISPLAY_DEVICEA primary;
    ASSERT_TRUE(GetPrimaryDisplayDevice(&primary));
    EXPECT_EQ(primary.DeviceName, "\\\\.\\DISPLAY1");
}

TEST_F(UtilitiesTest, EdidSerialDescriptorIsCutAtTheLineFeed)
{
    std::vector<BYTE> edid(128, 0);
    // An EDID has four 18-byte descriptors starting at byte 54, so the third begins at 54 + 36 =
    // 90. Byte 3 holds the descriptor's tag, and its 13 bytes of text start at byte 5.
    BYTE* d = edid.data() + 54 + 18 * 2;
    d[3] = 0xFF;
    std::memcpy(d + 5, "ABC123\n      ", 13);
    char serial[32];
    ASSERT_TRUE(GetEdidSerialNumber(edid.data(), serial, sizeof serial));
    EXPECT_STREQ(serial, "ABC123");
    // Four bytes hold three characters and the terminator. The cut serial still counts as success.
    char tiny[4];
    ASSERT_TRUE(GetEdidSerialNumber(edid.data(), tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "ABC");
    // Tag 0xFC marks a monitor name, so the same text must no longer be taken for a serial number.
    d[3] = 0xFC;
    EXPECT_FALSE(GetEdidSerialNumber(edid.data(), serial, sizeof serial));
}

TEST_F(UtilitiesTest, RuntimeStringDefaultsAndHives)
{
    char text[64];
    EXPECT_EQ(GetRuntimeString(4025, text, sizeof text), 0);
    EXPECT_STREQ(text, "<NONE>");
    // With nothing stored, both ids give the text "<NONE>", but 4024 returns 1 and 4025 returns 0.
    // The return value depends on the id and does not say whether a value was found.
    EXPECT_EQ(GetRuntimeString(4024, text, sizeof text), 1);
    EXPECT_STREQ(text, "<NONE>");
    EXPECT_EQ(GetRuntimeString(9999, text, sizeof text), 0);
    EXPECT_EQ(SetRuntimeString(9999, "x"), 0);
    EXPECT_EQ(SetRuntimeString(4024, nullptr), 0);
    // A write of 4024 goes to the user's hive, though its read may fall back to the machine's.
    ASSERT_EQ(SetRuntimeString(4024, "31.0.1"), ERROR_SUCCESS);
    HKEY key;
    // The key is still missing in the machine's hive, which proves that the write above went only
    // to the user's.
    EXPECT_EQ(Platform::RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Lumira\\SDK\\SDK", &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetRuntimeString(4024, text, sizeof text), 1);
    EXPECT_STREQ(text, "31.0.1");
    SetText(HKEY_LOCAL_MACHINE, "Software\\Lumira\\SDK\\SDK", "WrapperPowerConsumptionRegPath", "machine");
    EXPECT_EQ(GetRuntimeString(4025, text, sizeof text), 0);
}

TEST_F(UtilitiesTest, TheSixtyFourBitValuesUnderTheirOwnKeys)
{
    char path[500];
    EXPECT_EQ(GetRuntimeString64(path), 0);
    SetText(HKEY_CURRENT_USER, "Software\\Lumira\\Glintel", "CurrDispRegPath", "Software\\Lumira\\Display1");
    EXPECT_EQ(GetRuntimeString64(path), 1);
    EXPECT_STREQ(path, "Software\\Lumira\\Display1");
    // The string just read is itself a registry path under the current user, and the flag is
    // written below it. The key does not exist before this call, so the call has to create it.
    ASSERT_EQ(SetRuntimeDword(path, 1), ERROR_SUCCESS);
    HKEY key;
    ASSERT_EQ(Platform::RegOpenKeyEx(HKEY_CURRENT_USER, path, &key), ERROR_SUCCESS);
    // The query reads the buffer's size from this variable, so it must be set before the call.
    DWORD value = 0, size = sizeof value;
    EXPECT_EQ(Platform::RegQueryValueEx(key, "ReEnumCapString", nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);
    Platform::RegCloseKey(key);
}

} // namespace
} // namespace DisplayTesting
