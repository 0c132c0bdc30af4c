/*
 * Exercises the system helpers: loading the extension library, the stored client id, monitor EDIDs
 * from the registry, the Windows version test, resource texts and string conversion. The tests
 * that touch the system run against a simulated machine, registry and module table, which they
 * seed or change before calling the helper. The text tests at the end need no such setup and
 * compare plain inputs with results. Module registrations are shared state, so the fixture resets
 * them after each test.
 */
#include "Vistrel/core/system/ClientId.h"
#include "Vistrel/core/system/MonitorEdid.h"
#include "Vistrel/core/tables/ResourceStrings.h"
#include "Vistrel/core/system/StringUtilities.h"
#include "Vistrel/core/system/WRTExtension.h"
#include "Vistrel/core/system/WindowsVersion.h"

#include "Platform/machine/CurrentMachine.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/registry/Registry.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/RegistrySeeds.h"

#include "Vistrel/core/system/StringUtilities.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <array>
#include <string>
#include <vector>

namespace Lumira {
namespace {

// The loader hands back a plain function pointer with no object behind it, so the call is counted
// in a global that SetUp sets back to zero.
int g_voiceCommands = 0;
void InitVoiceCommand() { ++g_voiceCommands; }

class SystemUtilityTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override { g_voiceCommands = 0; }
    void TearDown() override { Platform::ResetModulesForTest(); }
};

TEST_F(SystemUtilityTest, TheExtensionLoadsOnceByItsFullPathInTheProgramsFolder)
{
    // The registered library exports InitVoiceCommand and nothing else, which is why the lookup of
    // the startup-task function further down must give null.
    Platform::RegisterModule({"WRTExtension.dll",
                              Platform::LoadScope::ProgramFolder,
                              {{"InitVoiceCommand", Platform::ToFarProc(&InitVoiceCommand)}},
                              {}});
    EXPECT_FALSE(IsWRTExtensionLoadAttempted());
    LoadWRTExtension();
    LoadWRTExtension();
    EXPECT_TRUE(IsWRTExtensionLoadAttempted());
    ASSERT_NE(GetWRTExtension(), nullptr);

    auto log = Platform::ModuleLoadLog();
    // Two calls to LoadWRTExtension leave one log entry, so the second call did not go to the
    // loader again.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].requested, "C:\\Program Files\\Norvik Vistrel\\WRTExtension.dll");
    EXPECT_EQ(log[0].scope, Platform::LoadScope::ProgramFolder);

    auto init = reinterpret_cast<void (*)()>(Platform::GetProcAddress(GetWRTExtension(), InitVoiceCommandFunction));
    ASSERT_NE(init, nullptr);
    init();
    EXPECT_EQ(g_voiceCommands, 1);
    EXPECT_EQ(Platform::GetProcAddress(GetWRTExtension(), EnableStartupTaskFunction), nullptr);
}

TEST_F(SystemUtilityTest, ALibraryOfTheSameNameOutsideTheProgramsFolderIsNeverLoaded)
{
    // Planted where a search along the path would find it.
    Platform::RegisterModule({"WRTExtension.dll", Platform::LoadScope::SystemFolder, {}, {}});
    LoadWRTExtension();
    // The flag records the attempt and not its success: it is true here although the handle is
    // null.
    EXPECT_TRUE(IsWRTExtensionLoadAttempted());
    EXPECT_EQ(GetWRTExtension(), nullptr);
    for (const auto& record : Platform::ModuleLoadLog()) {
        EXPECT_EQ(record.scope, Platform::LoadScope::ProgramFolder);
        EXPECT_NE(record.requested, "WRTExtension.dll");
    }
}

TEST(ClientIdText, HasNoLeadingZerosAndADashBeforeTheThirdByte)
{
    const GUID guid{0x0A0B0C0D, 0x0E0F, 0x0001, {0x05, 0x10, 0xAB, 0x01, 0x02, 0x03, 0x04, 0xFF}};
    // Each field is printed in hex without padding: 0x0A0B0C0D becomes a0b0c0d, the bytes 05 10
    // become 510, and AB 01 02 03 04 FF become ab1234ff.
    EXPECT_EQ(FormatClientId(guid), "a0b0c0d-e0f-1-510-ab1234ff");
    EXPECT_EQ(ClientIdKeyPath(), "Software\\Lumira\\Norvik Vistrel\\GoogleAnalytics");
}

TEST_F(SystemUtilityTest, EnsureClientIdWritesOnlyWhenNoIdIsStored)
{
    EXPECT_EQ(ReadClientId(), "");
    EnsureClientId();
    const std::string made = ReadClientId();
    // Dropped leading zeros make the length vary from one id to the next, so the test sets a lower
    // limit and counts the dashes instead of expecting a fixed size.
    EXPECT_GE(made.size(), 24u);
    EXPECT_EQ(std::count(made.begin(), made.end(), '-'), 4);
    EnsureClientId();
    EXPECT_EQ(ReadClientId(), made);

    auto key = Platform::RegistryKey::Create(HKEY_LOCAL_MACHINE, ClientIdKeyPath());
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->SetString("ClientID", "kept"));
    EnsureClientId();
    EXPECT_EQ(ReadClientId(), "kept");
    // A value that exists but is empty counts as no id, so the next call must replace it.
    ASSERT_TRUE(key->SetString("ClientID", ""));
    EnsureClientId();
    EXPECT_NE(ReadClientId(), "");
}

class MonitorEdidTest : public SystemUtilityTest {
protected:
    // Replaces the base SetUp, whose counter these tests do not use. The inherited TearDown still
    // resets the modules.
    void SetUp() override { ASSERT_TRUE(Simulators::SeedMachineRegistry(*Platform::CurrentMachine())); }

    // The id must name a monitor of the current machine, because the result is dereferenced at
    // once.
    const Platform::MachineMonitor& Monitor(const char* id) { return *Platform::CurrentMachine()->FindMonitor(id); }
};

TEST_F(MonitorEdidTest, ActiveMonitorsAreCountedFromOneOverTheAdapters)
{
    std::array<BYTE, 256> buffer{};
    ASSERT_TRUE(GetEdidFromRegistry(1, buffer));
    const auto& internal = Monitor("internal").edid;
    EXPECT_TRUE(std::equal(internal.begin(), internal.end(), buffer.begin()));
    // The buffer is larger than the EDID, and the room behind it must read as zeros.
    EXPECT_TRUE(std::all_of(buffer.begin() + internal.size(), buffer.end(), [](BYTE b) { return b == 0; }));

    ASSERT_TRUE(GetEdidFromRegistry(2, buffer));
    const auto& external = Monitor("external").edid;
    EXPECT_TRUE(std::equal(external.begin(), external.end(), buffer.begin()));
    // The seeded machine has two active monitors and numbering starts at 1, so both 3 and 0 are
    // out of range.
    EXPECT_FALSE(GetEdidFromRegistry(3, buffer));
    EXPECT_FALSE(GetEdidFromRegistry(0, buffer));
}

TEST_F(MonitorEdidTest, ASmallBufferGetsTheStartOfTheEdid)
{
    std::array<BYTE, 8> buffer{};
    // A buffer too small for the whole EDID is still a success: the first 8 bytes are copied and
    // the rest is left out.
    ASSERT_TRUE(GetEdidFromRegistry(1, buffer));
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), Monitor("internal").edid.begin()));
}

TEST_F(MonitorEdidTest, AMissingEdidIsReportedAsAFailureWithTheBufferCleared)
{
    const auto& internal = Monitor("internal");
    auto parameters = Platform::RegistryKey::Open(
        HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\" + internal.HardwareId() + "\\" +
                                internal.instanceId + "\\Device Parameters");
    ASSERT_TRUE(parameters);
    ASSERT_TRUE(parameters->DeleteValue("EDID"));
    std::array<BYTE, 16> buffer;
    // The nonzero fill makes the clearing visible. With a zeroed buffer the check below would pass
    // even if the failed call had not touched it.
    buffer.fill(0xEE);
    EXPECT_FALSE(GetEdidFromRegistry(1, buffer));
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](BYTE b) { return b == 0; }));
}

TEST_F(MonitorEdidTest, AMonitorWhoseDriverKeyMatchesNoInstanceIsNotRead)
{
    Platform::DISPLAY_DEVICEW monitor;
    // The id consists of MONITOR, the hardware id and the driver key, which is a class GUID and a
    // number. No instance of this monitor has number 0099, so the lookup finds nothing to read.
    monitor.DeviceID = u"MONITOR\\NVK4E21\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0099";
    std::array<BYTE, 16> buffer{};
    EXPECT_FALSE(ReadMonitorEdid(monitor, buffer));
    // With no hardware id or driver key behind the first part, the call must fail instead of
    // reading some other monitor.
    monitor.DeviceID = u"MONITOR";
    EXPECT_FALSE(ReadMonitorEdid(monitor, buffer));
    // The driver key is matched without regard to case.
    monitor.DeviceID = u"MONITOR\\NVK4E21&X\\{4D36E96E-E325-11CE-BFC1-08002BE10318}\\0000";
    EXPECT_TRUE(ReadMonitorEdid(monitor, buffer));
}

TEST_F(MonitorEdidTest, TheMonitorKeyAndDriverKeyGiveTheFirst128BytesAndTheDescription)
{
    const auto& internal = Monitor("internal");
    const std::string key = "SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\" + internal.HardwareId();
    auto parameters = Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, key + "\\" + internal.instanceId + "\\Device Parameters");
    ASSERT_TRUE(parameters);
    std::vector<BYTE> longer = internal.edid;
    // The stored value is made longer than the 128-byte buffer, with 0xAB behind the real EDID, so
    // the read has to cut it.
    longer.resize(256, 0xAB);
    ASSERT_TRUE(parameters->SetBinary("EDID", longer));
    std::array<BYTE, 128> edid{};
    std::string description = "untouched";
    ASSERT_TRUE(ReadMonitorRegistryEdid(key, internal.DriverKey(), edid, &description));
    EXPECT_TRUE(std::equal(edid.begin(), edid.end(), internal.edid.begin()));
    EXPECT_NE(description, "untouched");
    EXPECT_LE(description.size(), MonitorDescriptionLimit);
    // The description is optional, and a null pointer means the caller does not want it.
    EXPECT_FALSE(ReadMonitorRegistryEdid(key, "{4d36e96e-e325-11ce-bfc1-08002be10318}\\0099", edid, nullptr));
    ASSERT_TRUE(parameters->DeleteValue("EDID"));
    EXPECT_FALSE(ReadMonitorRegistryEdid(key, internal.DriverKey(), edid, nullptr));
    // An earlier call filled this buffer with a real EDID, so zeros here show that no old data
    // survives a failed read.
    EXPECT_TRUE(std::all_of(edid.begin(), edid.end(), [](BYTE b) { return b == 0; }));
}

TEST_F(SystemUtilityTest, TheVersionTestIsForSixPointMinorOrLater)
{
    // The argument is the minor number behind major version 6, so 1 asks for 6.1 or later. The
    // machine's default version meets that.
    EXPECT_TRUE(IsWindowsVersionOrGreater(1));
    ASSERT_TRUE(Platform::UpdateCurrentMachine([](Platform::SimulatedMachine& machine) {
        machine.os.major = 6;
        machine.os.minor = 0;
    }));
    EXPECT_TRUE(IsWindowsVersionOrGreater(0));
    EXPECT_FALSE(IsWindowsVersionOrGreater(1));
}

TEST_F(SystemUtilityTest, ResourceTextsComeFromTheLanguageLibraryThenTheExecutable)
{
    Platform::SetExecutableStrings({{128, "executable text"}, {134, "only in the executable"},
                                    {200, std::string(600, 'z')}});
    Platform::RegisterModule({"resource-de.dll", Platform::LoadScope::ProgramFolder, {}, {{128, "Sprachtext"}}});
    HMODULE language =
        Platform::LoadLibrary("C:\\Program Files\\Norvik Vistrel\\resource-de.dll", Platform::LoadScope::ProgramFolder);
    ASSERT_NE(language, nullptr);

    EXPECT_EQ(LoadResString(128), "executable text");
    // From here the language library is asked first and the executable second. Text 128 is in both
    // and comes from the library, 134 falls back to the executable, and 999 is in neither and
    // gives an empty string.
    SetResourceModule(language);
    EXPECT_EQ(LoadResString(128), "Sprachtext");
    EXPECT_EQ(LoadResString(134), "only in the executable");
    EXPECT_EQ(LoadResString(999), "");
    // Long texts are cut: of the 600 characters stored, 499 come back.
    EXPECT_EQ(LoadResString(200), std::string(499, 'z'));
    // The chosen module outlives the test, so it is cleared before TearDown resets the modules it
    // points into.
    SetResourceModule(nullptr);
}

struct SplitCase {
    std::string text;
    std::string delimiter;
    std::vector<std::string> pieces;
};

TEST(SplitString, KeepsEmptyPiecesAndAlwaysHasOneMoreThanDelimiters)
{
    // Two delimiters give three pieces even when some are empty, as in ",a,". An empty delimiter
    // switches to splitting on whitespace, where runs of blanks produce no empty pieces.
    const std::vector<SplitCase> cases{
        {"a,,b", ",", {"a", "", "b"}},
        {"whole", ",", {"whole"}},
        {"", ",", {""}},
        {",a,", ",", {"", "a", ""}},
        {"a<>b<>c", "<>", {"a", "b", "c"}},
        {"  one two  ", "", {"one", "two"}},
    };
    for (const SplitCase& c : cases) {
        // The old entry must be gone afterwards: SplitString replaces the contents of the vector,
        // while SplitWhitespace appends to them.
        std::vector<std::string> pieces{"stale"};
        SplitString(c.text, pieces, c.delimiter);
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
}

TEST(SplitWhitespace, AppendsWordsAndKeepsTheRestAfterTheLimitWhole)
{
    std::vector<std::string> pieces{"kept"};
    // The limit of 1 splits off one word. The blanks before the remainder are skipped, but those
    // inside it and at its end stay.
    SplitWhitespace("  one  two three  ", pieces, 1);
    EXPECT_EQ(pieces, (std::vector<std::string>{"kept", "one", "two three  "}));

    pieces.clear();
    SplitWhitespace("", pieces, 5);
    SplitWhitespace(" \t ", pieces, 5);
    EXPECT_TRUE(pieces.empty());
    SplitWhitespace("a\tb\nc", pieces, 5);
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(StripString, RemovesSetCharactersAtBothEndsOnly)
{
    EXPECT_EQ(StripString("--a-b--", "-"), "a-b");
    EXPECT_EQ(StripString("----", "-"), "");
    // An empty set stands for whitespace, so blanks, tabs and line breaks are removed.
    EXPECT_EQ(StripString(" \t text \n", ""), "text");
    EXPECT_EQ(StripString("unchanged", "xyz"), "unchanged");
}

TEST(TextConversion, MultiByteTextIsCutToItsBufferAndLowerCaseTouchesOnlyBasicLatin)
{
    EXPECT_EQ(WideToMultiByte(u"abc"), "abc");
    // Two units leave room for five bytes: one three-byte character.
    EXPECT_EQ(WideToMultiByte(u"\u65E5\u672C"), "\u65E5");
    EXPECT_EQ(WideToMultiByte(u""), "");
    EXPECT_EQ(ToLower("ABC xyz \u00C4\u00D6"), "abc xyz \u00C4\u00D6");
}

} // namespace
} // namespace Lumira

namespace Lumira {
namespace {

TEST(IntToWStringTest, WritesEveryIntegerInFull)
{
    // INT32_MIN is the critical value, since its magnitude does not fit in an int32_t and simply
    // negating it would overflow.
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "0"}, {7, "7"}, {-42, "-42"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(IntToWString(value), text) << value;
    }
}

} // namespace
} // namespace Lumira

#include "Vistrel/core/system/FormatWString.h"

namespace Lumira {
namespace {

TEST(FormatWStringTest, FitsInTwoHundredSixtyCharactersOrFails)
{
    std::u16string buffer;
    EXPECT_EQ(FormatWString(buffer, "%s (%d)", std::string("NVK4E21"), 7), 11);
    EXPECT_EQ(buffer, u"NVK4E21 (7)");
    // The limit of 260 includes the closing zero, so 259 characters are the longest text that
    // fits. One more gives -1 and an empty buffer, not a shortened text.
    EXPECT_EQ(FormatWString(buffer, "%s", std::string(259, 'x')), 259);
    EXPECT_EQ(FormatWString(buffer, "%s", std::string(260, 'x')), -1);
    EXPECT_TRUE(buffer.empty());
}

} // namespace
} // namespace Lumira
