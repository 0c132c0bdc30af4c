/*
 * Runs the real probes against seeded WMI, registry, display, ini-file and folder evidence and
 * compares what they return. ProbesTest keeps COM initialised on the test's thread, which the WMI
 * road needs; the fixture's helpers place the evidence and the test then calls the probe directly.
 * As the probes read afresh, many tests reseed and call again in the same body. Where WMI and the
 * registry could both answer, they hold different products, so the result shows which one was
 * used.
 */
#include "Tarnel/probes/PlatformProbes.h"

#include "EvidenceFixture.h"

#include <functional>
#include <string>

namespace {

using namespace TarnelTesting;
using Platform::WmiFault;
using Platform::WmiRow;
using Tarnel::CollectMatchingDeviceIds;
using Tarnel::EnumAdapterDeviceIds;
using Tarnel::HasFeatureByteToken;
using Tarnel::IsTestMarkerPresent;
using Tarnel::ReadBaseBoardProduct;

class ProbesTest : public EvidenceTest {
protected:
    // S_OK, and not S_FALSE, also proves that the thread had no COM apartment before the test.
    void SetUp() override { ASSERT_EQ(Platform::CoInitializeEx(COINIT_MULTITHREADED), S_OK); }
    void TearDown() override
    {
        // Gives back the one initialisation made in SetUp, so a test that uninitialises COM itself
        // has to initialise it again before it ends.
        Platform::CoUninitialize();
        EvidenceTest::TearDown();
    }
};

using Product = std::optional<std::u16string>;

TEST_F(ProbesTest, WmiAnswersFirstAndItsEmptyTextIsTheBoardProduct)
{
    // The registry and the second board hold other products, so only the first WMI instance can
    // give "22D8".
    SetRegistryProduct("2281");
    SetWmiBoards({WmiRow{{"Manufacturer", std::string("Norvik")}, {"Product", std::string("22D8")}},
                  WmiRow{{"Product", std::string("2283")}}});
    EXPECT_EQ(ReadBaseBoardProduct(), Product(u"22D8"));
    // Empty text is still an answer: the optional holds a value, so the "2281" in the registry
    // must not come through.
    SetWmiProduct(std::string());
    EXPECT_EQ(ReadBaseBoardProduct(), Product(u""));
}

TEST_F(ProbesTest, TheBaseBoardCanComeFromTheMachinesWmiFile)
{
    // The test sets no class, so the rows come from wmi.json in the state root. The raw string
    // keeps both backslashes and JSON reads them as one.
    ASSERT_TRUE(Platform::WriteFileAtomic(Root() / "wmi.json",
                                          R"({"namespaces": {"root\\CIMV2": {"Win32_BaseBoard": [{"Product": "22B5"}]}}})"));
    EXPECT_EQ(ReadBaseBoardProduct(), Product(u"22B5"));
}

TEST_F(ProbesTest, EveryWmiFailureTakesTheRegistryRoad)
{
    struct Case {
        const char* what;
        std::function<void()> arrange; // on a machine whose WMI would answer "22D8"
    };
    // The first five rows break a step on the way to the object, the next three leave no Product
    // to read, and the last three hold one that is not text.
    const Case cases[] = {
        {"no locator", [] { Platform::SetWmiFaultForTest(WmiFault::CreateLocator); }},
        {"no connection", [] { Platform::SetWmiFaultForTest(WmiFault::Connect, "root\\CIMV2"); }},
        {"no proxy security", [] { Platform::SetWmiFaultForTest(WmiFault::ProxyBlanket); }},
        {"no query", [] { Platform::SetWmiFaultForTest(WmiFault::Query, "Win32_BaseBoard"); }},
        {"no object returned", [] { Platform::SetWmiFaultForTest(WmiFault::Next); }},
        {"no instance", [] { SetWmiBoards({}); }},
        {"no such class", [] { Platform::ClearWmiClassesForTest(); }},
        {"no Product property", [] { SetWmiBoards({WmiRow{{"Manufacturer", std::string("Norvik")}}}); }},
        {"Product is a number", [] { SetWmiProduct(2281); }},
        {"Product is null", [] { SetWmiProduct(std::monostate{}); }},
        {"Product is a boolean", [] { SetWmiProduct(true); }},
    };
    SetRegistryProduct("22C7");
    for (const auto& c : cases) {
        // Each round starts from a working WMI before arrange spoils one thing; a fault left from
        // the round before would hide whether the present one matters.
        Platform::ClearWmiFaultsForTest();
        SetWmiProduct(std::string("22D8"));
        c.arrange();
        EXPECT_EQ(ReadBaseBoardProduct(), Product(u"22C7")) << c.what;
    }
}

TEST_F(ProbesTest, WithoutCOMOnTheThreadOnlyTheRegistryAnswers)
{
    // Gives back SetUp's initialisation, so WMI cannot be reached although its answer is ready.
    Platform::CoUninitialize();
    SetWmiProduct(std::string("22D8"));
    SetRegistryProduct("22C7");
    EXPECT_EQ(ReadBaseBoardProduct(), Product(u"22C7"));
    // TearDown's CoUninitialize needs a call to match.
    ASSERT_EQ(Platform::CoInitializeEx(COINIT_MULTITHREADED), S_OK);
}

TEST_F(ProbesTest, TheRegistryValueIsReadIntoSixHundredBytesWhateverItsType)
{
    // Spells text as bytes with the low byte first, so '2' becomes 0x32, 0x00. The NUL is optional
    // because a registry value can be stored without one.
    auto utf16 = [](std::u16string_view text, bool terminated) {
        std::vector<BYTE> bytes;
        for (char16_t c : text) {
            bytes.push_back(static_cast<BYTE>(c & 0xFF));
            bytes.push_back(static_cast<BYTE>(c >> 8));
        }
        if (terminated) {
            bytes.insert(bytes.end(), {0, 0});
        }
        return bytes;
    };
    // 300 units of two bytes are exactly 600. One unit more, be it a letter or the NUL, makes 602
    // and the read gives nothing.
    const std::u16string longest(300, u'A');
    struct Case {
        const char* what;
        DWORD type;
        std::vector<BYTE> data;
        Product expected;
    };
    // The third row passes the length 9, four characters, the NUL and four more, since the literal
    // alone would end at its NUL. In the odd row the missing high byte comes from the buffer's
    // zero fill.
    const Case cases[] = {
        {"text", REG_SZ, utf16(u"22D8", true), u"22D8"},
        {"text without its NUL", REG_SZ, utf16(u"22D8", false), u"22D8"},
        {"up to the first NUL", REG_SZ, utf16(std::u16string(u"22D8\0tail", 9), true), u"22D8"},
        {"a DWORD read as text", REG_DWORD, {'2', 0, '2', 0}, u"22"},
        {"an odd byte count", REG_BINARY, {'2', 0, '2'}, u"22"},
        {"300 units fill the buffer", REG_SZ, utf16(longest, false), longest},
        {"301 units do not fit", REG_SZ, utf16(longest + u"A", false), std::nullopt},
        {"300 units and the NUL do not fit", REG_SZ, utf16(longest, true), std::nullopt},
        {"empty", REG_SZ, {}, u""},
    };
    // No WMI board is seeded, so the registry has to answer; every round overwrites the same
    // value.
    for (const auto& c : cases) {
        SetRegistryBytes(kBiosKey, "BaseBoardProduct", c.type, c.data);
        EXPECT_EQ(ReadBaseBoardProduct(), c.expected) << c.what;
    }
}

TEST_F(ProbesTest, NoWmiAnswerAndNoRegistryValueIsNoBoardProduct)
{
    EXPECT_EQ(ReadBaseBoardProduct(), std::nullopt);
    // Another value under the same key shows that the key alone is not enough.
    SetRegistryText(kBiosKey, "SystemProductName", "Norvik");
    EXPECT_EQ(ReadBaseBoardProduct(), std::nullopt);
    SetRegistryProduct("22D8");
    // The value is present from here on, so the missing answer comes from the fault and not from
    // missing data.
    ASSERT_TRUE(Platform::SetRegistryFaultForTest(Platform::RegistryFault::Open, std::string("HKLM\\") + kBiosKey));
    EXPECT_EQ(ReadBaseBoardProduct(), std::nullopt);
    // With the open fault still armed the key would fail to open, and the read fault would not be
    // what is tested.
    Platform::ClearRegistryFaultsForTest();
    ASSERT_TRUE(Platform::SetRegistryFaultForTest(Platform::RegistryFault::Read, std::string("HKLM\\") + kBiosKey));
    EXPECT_EQ(ReadBaseBoardProduct(), std::nullopt);
}

TEST_F(ProbesTest, MatchingIdsComeFromTwoLevelsBelowTheVideoKeyEachOnceInCodeUnitOrder)
{
    AddMatchingId("{b}", "0000", "pci\\ven_8086&dev_9a49&subsys_22d81e2b");
    AddMatchingId("{b}", "0001", "PCI\\VEN_8086&DEV_9A49&SUBSYS_22D81E2B");
    AddMatchingId("{a}", "0000", "PCI\\VEN_8086&DEV_9A49&SUBSYS_22D81E2B"); // a second adapter with the same id
    AddMatchingId("{a}", "0001", "");
    SetRegistryText(std::string(kVideoKey) + "\\{a}\\0002", "DriverDesc", "no matching id");
    SetRegistryText(std::string(kVideoKey) + "\\{c}", "MatchingDeviceId", "first level is not read");
    // The helper joins its arguments with backslashes, so this adapter key puts the value one
    // level deeper than the walk goes.
    AddMatchingId("{d}\\0000", "Deeper", "third level is not read");
    SetRegistryBytes(std::string(kVideoKey) + "\\{e}\\0000", "MatchingDeviceId", REG_BINARY, {'P', 0, 'C', 0, 'I', 0});
    ASSERT_TRUE(Platform::RegistryKey::Create(HKEY_LOCAL_MACHINE, std::string(kVideoKey) + "\\{f}"));

    // By code unit upper case sorts before lower case, and "PCI" before the longer text it begins.
    // The id shared by {a} and {b} appears once, the empty one is kept, and subkeys without the
    // value add nothing.
    const std::set<std::u16string> expected = {
        u"", u"PCI", u"PCI\\VEN_8086&DEV_9A49&SUBSYS_22D81E2B", u"pci\\ven_8086&dev_9a49&subsys_22d81e2b"};
    EXPECT_EQ(CollectMatchingDeviceIds(), expected);
}

TEST_F(ProbesTest, AKeyThatCannotBeOpenedOrReadIsSkippedAndTheWalkGoesOn)
{
    AddMatchingId("{a}", "0000", "PCI\\A");
    AddMatchingId("{b}", "0000", "PCI\\B");
    AddMatchingId("{b}", "0001", "PCI\\B1");
    AddMatchingId("{c}", "0000", "PCI\\C");
    AddMatchingId("{c}", "0001", "PCI\\C1");
    const std::string video = std::string("HKLM\\") + kVideoKey;
    // Losing {a} loses its whole branch, while the faults on {b}\0000 and {c}\0001 cost just those
    // subkeys, which leaves "PCI\B1" and "PCI\C".
    ASSERT_TRUE(Platform::SetRegistryFaultForTest(Platform::RegistryFault::Open, video + "\\{a}"));
    ASSERT_TRUE(Platform::SetRegistryFaultForTest(Platform::RegistryFault::Open, video + "\\{b}\\0000"));
    ASSERT_TRUE(Platform::SetRegistryFaultForTest(Platform::RegistryFault::Read, video + "\\{c}\\0001"));
    EXPECT_EQ(CollectMatchingDeviceIds(), (std::set<std::u16string>{u"PCI\\B1", u"PCI\\C"}));

    // Now the top key itself fails, first when it is read and then when it is opened. Either way
    // the walk has nowhere to start and the set is empty.
    ASSERT_TRUE(Platform::SetRegistryFaultForTest(Platform::RegistryFault::Read, video));
    EXPECT_TRUE(CollectMatchingDeviceIds().empty());
    Platform::ClearRegistryFaultsForTest();
    ASSERT_TRUE(Platform::SetRegistryFaultForTest(Platform::RegistryFault::Open, video));
    EXPECT_TRUE(CollectMatchingDeviceIds().empty());
}

TEST_F(ProbesTest, NoVideoKeyIsNoMatchingIds) { EXPECT_TRUE(CollectMatchingDeviceIds().empty()); }

TEST_F(ProbesTest, AdapterIdsAreEveryDisplayDeviceInEnumerationOrder)
{
    // The ids come back whole, with their REV part. Unlike the matching ids they are not sorted:
    // VEN_8086 stays ahead of VEN_10DE, which would sort before it.
    SetAdapters({"PCI\\VEN_8086&DEV_9A49&SUBSYS_22D81E2B&REV_01", "PCI\\VEN_10DE&DEV_25A2&SUBSYS_22741E2B&REV_A1"});
    const std::vector<std::u16string> expected = {u"PCI\\VEN_8086&DEV_9A49&SUBSYS_22D81E2B&REV_01",
                                                  u"PCI\\VEN_10DE&DEV_25A2&SUBSYS_22741E2B&REV_A1"};
    EXPECT_EQ(EnumAdapterDeviceIds(), expected);
    SetAdapters({});
    EXPECT_TRUE(EnumAdapterDeviceIds().empty());
}

TEST_F(ProbesTest, TheFeatureByteTokenTest)
{
    struct Case {
        std::string value;
        bool token;
    };
    // The long rows fix the order of the steps, first the cut to 1023 and then the drop of two. In
    // the eighth, 1021 + 4 characters are cut right after "nS", which the drop then removes;
    // dropping two from the uncut text would have kept the token.
    const Case cases[] = {
        {"nSxx", true},
        {"abnTcd", true},
        {"nS", false},                                        // exactly two: nothing is left
        {"abcdnT", false},                                    // the only token in the last two
        {"nsxx", false},                                      // another letter case
        {"a", false},
        {std::string(1019, 'x') + "nT" + "zzzz", true},       // 1025: cut to 1023, "nT" survives the drop
        {std::string(1021, 'x') + "nS" + "zz", false},        // 1025: cut to 1023, "nS" is dropped
        {std::string(1019, 'x') + "nSzz", true},              // 1023 fits whole
    };
    for (const auto& c : cases) {
        WriteFeatureByte(c.value);
        // Long values would flood the message, so it shows the first 16 characters and the length.
        EXPECT_EQ(HasFeatureByteToken(), c.token) << c.value.substr(0, 16) << " (" << c.value.size() << ")";
    }
}

TEST_F(ProbesTest, AMissingFileSectionKeyOrValueHasNoToken)
{
    EXPECT_FALSE(HasFeatureByteToken());
    WriteIniFile("[Other]\nFeatureByte=nSxx\n");
    EXPECT_FALSE(HasFeatureByteToken());
    WriteIniFile("[BIOS Strings]\nFeature=nSxx\n");
    EXPECT_FALSE(HasFeatureByteToken());
    WriteIniFile("[BIOS Strings]\nFeatureByte=\n");
    EXPECT_FALSE(HasFeatureByteToken());
    // Section and key names match in any letter case, although the token does not. "xnSxx" less
    // its last two leaves "xnS".
    WriteIniFile("[bios strings]\nfeaturebyte=xnSxx\n");
    EXPECT_TRUE(HasFeatureByteToken());
}

TEST_F(ProbesTest, TheMarkerIsAFolderInTheCommonApplicationData)
{
    EXPECT_FALSE(IsTestMarkerPresent());
    MakeMarkerFile();
    EXPECT_FALSE(IsTestMarkerPresent());
    // The file has to go before a folder can take its name.
    ASSERT_TRUE(fs::remove(MarkerPath()));
    MakeMarkerFolder();
    EXPECT_TRUE(IsTestMarkerPresent());
}

} // namespace
