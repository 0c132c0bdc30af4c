/*
 * Drives the control-library drivers against the simulated two-adapter machine, from enumeration
 * and card records through EDID reads and DDC/CI packets to naming, selection and closing the
 * session. Tests that need a display enumerate first and then look it up by id. Faults are
 * injected by making the library, one of its entries or a reported size misbehave, and the outcome
 * is read from the answers, the SDK log and the log of library calls. That call log grows during a
 * test, so several checks compare it with an earlier count or look at its last entry.
 */
#include "Vistrel/display/intel_igcl/tests/IgclTestSupport.h"

#include "Vistrel/display/DriverFactory.h"

namespace DisplayTesting {
namespace {

using namespace Platform::Igcl;

// 0x3F is 0x6E ^ 0x51, the two address bytes that lead the packet on the bus; with the three
// payload bytes the result is 0x63.
constexpr BYTE kGetVcpChecksum = 0x3F ^ 0x82 ^ 0x01 ^ 0xDF;

// GoogleTest builds the fixture anew for each test, so driver_ starts without an earlier test's
// enumeration.
class IgclDriverTest : public IgclTest {
protected:
    CIntelControl10Driver driver_;
};

TEST_F(IgclDriverTest, DisplayIdsCountAdaptersWithOutputsAndEachAdaptersOutputs)
{
    ASSERT_TRUE(driver_.EnumerateDisplays());
    const auto displays = Displays();
    ASSERT_EQ(displays.size(), 3u);
    // The high word counts the outputs of one adapter and the low word the adapters, both from 1.
    // DISPLAY3 is the first output of the second adapter, hence 0x00010002.
    const std::pair<DWORD, const char*> expected[] = {
        {0x00010001, "\\\\.\\DISPLAY1\\Monitor0"},
        {0x00020001, "\\\\.\\DISPLAY2\\Monitor0"},
        {0x00010002, "\\\\.\\DISPLAY3\\Monitor0"}};
    for (const auto& [id, device] : expected) {
        ASSERT_TRUE(displays.contains(id)) << std::hex << id;
        EXPECT_EQ(displays.at(id)->DeviceName(), device);
        EXPECT_EQ(displays.at(id)->GetApiType(), kKindIntelIgcl10);
    }
    EXPECT_EQ(displays.at(0x00010002)->GetDisplayNumber(), 3u);

    // Two zeroed records for the adapters, then one 0x8088/0xFACE record each.
    CardInfo first, again, third;
    ASSERT_TRUE(driver_.GetCardInfo(0, &first));
    ASSERT_TRUE(driver_.GetCardInfo(1, &again));
    EXPECT_EQ(first.PciID, again.PciID);
    // Two zeroed records and two final ones make four, so the valid indexes are 0 to 3.
    EXPECT_EQ(first.GpuCount, 4u);
    ASSERT_TRUE(driver_.GetCardInfo(3, &third));
    EXPECT_EQ(third.PciID, 0x8088u);
    EXPECT_EQ(third.ChipID, 0xFACEu);
    EXPECT_FALSE(driver_.GetCardInfo(5, &third));
    EXPECT_TRUE(SdkLogHas("[IntelControlDriver::GetCardInfo] Invalid Card ID(invalid vector subscript): 5"));
}

TEST_F(IgclDriverTest, OutputsThatAreNotActiveAndAttachedAddNoDisplayAndNoFinalCards)
{
    Machine([](Platform::SimulatedMachine& m) {
        m.FindMonitor("panel")->active = false;
        m.FindMonitor("side")->attached = false;
        // With the second adapter gone, the two outputs left are one inactive and one detached, so
        // no display remains. Only the zeroed record of the first adapter is kept, which gives the
        // count of 1 below.
        m.adapters.pop_back();
    });
    EXPECT_FALSE(driver_.EnumerateDisplays());
    EXPECT_TRUE(Displays().empty());
    CardInfo card;
    ASSERT_TRUE(driver_.GetCardInfo(0, &card));
    EXPECT_EQ(card.PciID, 0u);
    EXPECT_EQ(card.GpuCount, 1u);
}

TEST_F(IgclDriverTest, AnInactiveFirstOutputStillCountsInTheIdOfTheSecond)
{
    Machine([](Platform::SimulatedMachine& m) { m.FindMonitor("panel")->active = false; });
    ASSERT_TRUE(driver_.EnumerateDisplays());
    const auto displays = Displays();
    EXPECT_FALSE(displays.contains(0x00010001));
    // Ids follow an output's position and not the number of displays found, so switching one
    // monitor off does not renumber the next.
    EXPECT_TRUE(displays.contains(0x00020001));
}

TEST_F(IgclDriverTest, WithoutTheLibraryInitFailsAndIsLogged)
{
    Platform::SetModuleAbsentForTest("ControlLib.dll", true);
    EXPECT_FALSE(driver_.EnumerateDisplays());
    // The log gives the result in decimal: 1073741832 is 0x40000008.
    EXPECT_TRUE(SdkLogHas("[CIntelControl10EnumDriver::EnumerateDisplays] ctlInit failed: 1073741832"));
    CIntelControl06Driver older;
    EXPECT_FALSE(older.EnumerateDisplays());
    EXPECT_TRUE(SdkLogHas("[CIntelControl06EnumDriver::EnumerateDisplays] ctlInit failed: 1073741832"));
}

TEST_F(IgclDriverTest, WithoutTheLibrarySelectionFallsBackToAnotherDriver)
{
    Platform::SetModuleAbsentForTest("ControlLib.dll", true);
    ASSERT_TRUE(system_->EnumerateAdapters(0));
    EXPECT_EQ(system_->UsedDriverNames(), std::vector<std::string>{"gpudriver"});
    // The logged failure shows that the control-library driver was tried before selection moved on
    // to the other one.
    EXPECT_TRUE(SdkLogHas("[CIntelControl10EnumDriver::EnumerateDisplays] ctlInit failed: 1073741832"));
}

TEST_F(IgclDriverTest, SelectionUsesTheLibraryWhenItIsThere)
{
    ASSERT_TRUE(system_->EnumerateAdapters(0));
    EXPECT_EQ(system_->UsedDriverNames(), std::vector<std::string>{"intelIGCL10"});
    int count = 0;
    ASSERT_TRUE(system_->GetDisplayCount(&count));
    EXPECT_EQ(count, 3);
}

TEST_F(IgclDriverTest, AnInitRefusedOrAnEntryMissingEndsTheWalk)
{
    // A separate driver takes the refused init, so driver_ meets the cases below without a failed
    // attempt behind it.
    CIntelControl10Driver refused;
    SetIgclEntryResultForTest("ctlInit", 0x40000010);
    EXPECT_FALSE(refused.EnumerateDisplays());
    EXPECT_TRUE(SdkLogHas("ctlInit failed: 1073741840"));

    // This result counts as success: it stays in force through both walks below, and the second
    // one works.
    SetIgclEntryResultForTest("ctlInit", kAlreadyInitialized);
    Platform::SetFunctionAbsentForTest("ControlLib.dll", "ctlEnumerateDevices", true);
    EXPECT_FALSE(driver_.EnumerateDisplays());
    Platform::SetFunctionAbsentForTest("ControlLib.dll", "ctlEnumerateDevices", false);
    // The same driver object succeeds once the entry is back, so a failed walk does not bar a
    // later one.
    EXPECT_TRUE(driver_.EnumerateDisplays());
}

TEST_F(IgclDriverTest, APanelDescriptorGivesOnlyItsFirst128Bytes)
{
    ASSERT_TRUE(driver_.EnumerateDisplays());
    CDisplay* display = Displays().at(0x00010001);
    const auto edid = Platform::CurrentMachine()->FindMonitor("panel")->edid;
    struct Case {
        std::uint32_t descriptor;
        DWORD buffer;
        bool read;
    };
    // A full descriptor and a bare 128-byte one are read. A descriptor of 100 bytes is too short,
    // and a buffer of 64 cannot take the 128 bytes.
    for (const Case c : {Case{256, 256, true}, Case{128, 128, true}, Case{100, 256, false}, Case{256, 64, false}}) {
        SetIgclDescriptorSizeForTest("\\\\.\\DISPLAY1", c.descriptor);
        std::vector<BYTE> buffer(c.buffer, 0xAA);
        DWORD length = c.buffer;
        EXPECT_EQ(driver_.GetEdidData(display, buffer.data(), &length), c.read ? TRUE : FALSE) << c.descriptor;
        if (c.read) {
            EXPECT_EQ(length, 128u);
            EXPECT_TRUE(std::equal(edid.begin(), edid.begin() + 128, buffer.begin()));
            // With the 256-byte buffer this looks at byte 128, which must still hold the 0xAA
            // fill. The 128-byte buffer has no such byte, so its last one, 127, is compared with
            // the EDID instead.
            EXPECT_EQ(buffer[128 % c.buffer == 0 && c.buffer == 128 ? 127 : 128], c.buffer == 128 ? edid[127] : 0xAA);
        }
    }
    // A buffer too small is cleared, not filled.
    SetIgclDescriptorSizeForTest("\\\\.\\DISPLAY1", 256);
    std::vector<BYTE> small(64, 0xAA);
    DWORD length = 64;
    EXPECT_FALSE(driver_.GetEdidData(display, small.data(), &length));
    EXPECT_EQ(std::count(small.begin(), small.end(), 0), 64);
}

TEST_F(IgclDriverTest, APacketWithOrWithoutTheHostAddressPutsTheSameBytesOnTheBus)
{
    ASSERT_TRUE(driver_.EnumerateDisplays());
    CDisplay* display = Displays().at(0x00010001);
    const BYTE withHost[] = {0x51, 0x82, 0x01, 0xDF};
    const BYTE without[] = {0x82, 0x01, 0xDF};
    EXPECT_TRUE(driver_.SendCommand(display, withHost, sizeof withHost));
    EXPECT_TRUE(driver_.SendCommand(display, without, sizeof without));
    const auto writes = CallsOf("ctlI2CAccess");
    ASSERT_EQ(writes.size(), 2u);
    // The display's address leads, then the host's 0x51, the payload and the checksum. SendCommand
    // supplies whichever of these the caller left out, so 0x51 appears once in both cases.
    const std::vector<BYTE> expected{0x6E, 0x51, 0x82, 0x01, 0xDF, kGetVcpChecksum};
    EXPECT_EQ(writes[0].bytes, expected);
    EXPECT_EQ(writes[1].bytes, expected);
    EXPECT_EQ(writes[0].output, "\\\\.\\DISPLAY1");

    // The packet that carries its checksum loses only its first byte, the host's address.
    const BYTE carried[] = {0x51, 0x82, 0x01, 0xDF, kGetVcpChecksum};
    EXPECT_TRUE(driver_.SendCommandNoCrc(display, carried, sizeof carried));
    EXPECT_EQ(CallsOf("ctlI2CAccess").back().bytes, expected);
}

TEST_F(IgclDriverTest, APayloadWhoseChecksumPassesTheRecordsRoomIsRefused)
{
    ASSERT_TRUE(driver_.EnumerateDisplays());
    CDisplay* display = Displays().at(0x00010001);
    // 127 bytes and their checksum make 128, the most that is accepted, and the log shows them
    // behind the two address bytes. One byte more would need 129. The fill of 0x01 is not the host
    // address, so nothing is stripped.
    const std::vector<BYTE> longest(127, 0x01);
    const std::vector<BYTE> tooLong(128, 0x01);
    static_cast<void>(driver_.SendCommand(display, longest.data(), static_cast<DWORD>(longest.size()))); // the call log tells
    ASSERT_EQ(CallsOf("ctlI2CAccess").size(), 1u);
    EXPECT_EQ(CallsOf("ctlI2CAccess")[0].bytes.size(), 2u + 128u);
    EXPECT_FALSE(driver_.SendCommand(display, tooLong.data(), static_cast<DWORD>(tooLong.size())));
    // SendCommandNoCrc drops the first byte and adds no checksum, so 130 bytes leave 129, one too
    // many.
    std::vector<BYTE> noCrc(130, 0x01);
    EXPECT_FALSE(driver_.SendCommandNoCrc(display, noCrc.data(), static_cast<DWORD>(noCrc.size())));
    // The count has not moved, so both refusals came before the library was called.
    EXPECT_EQ(CallsOf("ctlI2CAccess").size(), 1u);
}

TEST_F(IgclDriverTest, AReadNeverCopiesMoreThanTheCallersBufferWhateverSizeTheLibraryReports)
{
    ASSERT_TRUE(driver_.EnumerateDisplays());
    CDisplay* display = Displays().at(0x00010001);
    const BYTE request[] = {0x51, 0x82, 0x01, 0x10};
    ASSERT_TRUE(driver_.SendCommand(display, request, sizeof request));
    // Simulated time passes between request and read, so the test does not really wait.
    TestClock().Advance(Platform::Milliseconds(100));
    // The library now claims 4096 bytes although the caller asks for 11.
    SetIgclI2CReadSizeForTest(4096);
    // The eight bytes behind the 11 are guards; any overrun would change their 0xCC.
    std::vector<BYTE> buffer(11 + 8, 0xCC);
    ASSERT_TRUE(driver_.GetData(display, buffer.data(), 11));
    EXPECT_EQ(buffer[0], 0x6E);
    // 0x88 announces eight payload bytes, so the reply is 2 + 8 + 1 = 11 bytes with its checksum.
    // Byte 4 repeats the code that was requested.
    EXPECT_EQ(buffer[1], 0x88);
    EXPECT_EQ(buffer[4], 0x10);
    EXPECT_EQ(std::count(buffer.begin() + 11, buffer.end(), 0xCC), 8);
}

TEST_F(IgclDriverTest, TheDdcProbeMarksASpeakingMonitorAndGivesUpOnASilentOneAfterThreeTries)
{
    ASSERT_TRUE(driver_.EnumerateDisplays());
    CDisplay* speaking = Displays().at(0x00010001);
    CDisplay* silent = Displays().at(0x00020001);
    // The indexes tie the displays to cache records 0 and 1, whose flags are then cleared so that
    // the first question really has to probe the monitor.
    speaking->SetDisplayIndex(0);
    silent->SetDisplayIndex(1);
    Record(0)[DisplayCache::kDdcFlag] = 0;
    Record(1)[DisplayCache::kDdcFlag] = 0;

    EXPECT_TRUE(speaking->IsDdcSupported());
    EXPECT_EQ(Record(0)[DisplayCache::kDdcFlag], 1);
    const auto probes = CallsOf("ctlI2CAccess").size();
    EXPECT_TRUE(speaking->IsDdcSupported()); // the flag answers now
    // An unchanged call count proves that the second answer came from the cached flag and not from
    // the bus.
    EXPECT_EQ(CallsOf("ctlI2CAccess").size(), probes);

    EXPECT_FALSE(silent->IsDdcSupported());
    EXPECT_EQ(Record(1)[DisplayCache::kDdcFlag], 0);
    std::size_t writes = 0;
    for (const auto& call : CallsOf("ctlI2CAccess")) {
        // Counts only calls that carry bytes to the silent monitor's output; the comparison adds 1
        // or 0.
        writes += call.output == "\\\\.\\DISPLAY2" && !call.bytes.empty();
    }
    EXPECT_EQ(writes, 3u);
}

TEST_F(IgclDriverTest, DriverInfoNamesTheDriverAndClearsTheTrailOfAVersion8Record)
{
    const std::tuple<std::unique_ptr<CDriver>, const char*, DWORD> drivers[] = {
        {std::make_unique<CIntelControl10Driver>(), "INTELIGCL10 API", 13},
        {std::make_unique<CIntelControl10DDCDriver>(), "INTELIGCL10 DDC API", 13},
        {std::make_unique<CIntelControl10NODDCDriver>(), "INTELIGCL10 NODDC API", 13},
        {std::make_unique<CIntelControl06Driver>(), "INTELIGCL06 API", 12},
        {std::make_unique<CIntelControl06DDCDriver>(), "INTELIGCL06 DDC API", 12},
        {std::make_unique<CIntelControl06NODDCDriver>(), "INTELIGCL06 NODDC API", 12},
    };
    for (const auto& [driver, name, type] : drivers) {
        DriverInfoRecord record;
        record.version = 8;
        // The fill makes cleared bytes visible: 0 and 19 must keep 0xEE while 20 and 55 must be
        // zero, which places the start of the cleared tail at byte 20.
        std::fill(std::begin(record.reserved), std::end(record.reserved), 0xEE);
        ASSERT_TRUE(driver->GetDriverInfo(&record));
        EXPECT_STREQ(record.name, name);
        EXPECT_EQ(record.apiNumber, type);
        EXPECT_EQ(record.capabilityMask, 0x1CE80423u);
        EXPECT_EQ(record.reserved[0], 0xEE);
        EXPECT_EQ(record.reserved[55], 0);
        EXPECT_EQ(record.reserved[20], 0);
        EXPECT_EQ(record.reserved[19], 0xEE);
        std::string driverName;
        driver->GetDriverName(&driverName);
        EXPECT_EQ(driverName, name);
        EXPECT_EQ(driver->GetDriverType(), type);
        // Types 13 and 12 separate the two library versions; the DDC and NODDC variants share the
        // type and kind of their plain driver.
        EXPECT_EQ(driver->GetDriverKind(), type == 13 ? kKindIntelIgcl10 : kKindIntelIgcl06);
    }
}

TEST_F(IgclDriverTest, TheFactoryMakesTheControlLibraryDriversByKey)
{
    const std::pair<const char*, const char*> keys[] = {
        {"intelIGCL10", "INTELIGCL10 API"},         {"intelIGCL10_ddcci", "INTELIGCL10 DDC API"},
        {"intelIGCL10_noddcci", "INTELIGCL10 NODDC API"}, {"intelIGCL06", "INTELIGCL06 API"},
        {"intelIGCL06_ddcci", "INTELIGCL06 DDC API"},  {"intelIGCL06_noddcci", "INTELIGCL06 NODDC API"}};
    for (const auto& [key, name] : keys) {
        CDriver* driver = DriverForName(key);
        // An unknown key must stop the test here, before the pointer is used.
        ASSERT_NE(driver, nullptr);
        std::string driverName;
        driver->GetDriverName(&driverName);
        EXPECT_EQ(driverName, name);
    }
}

TEST_F(IgclDriverTest, TheDdcOnlyDriverHasNoColourAndTheColourOnlyDriverNoDdc)
{
    CIntelControl10DDCDriver ddc;
    ASSERT_TRUE(ddc.EnumerateDisplays());
    CDisplay* display = Displays().at(0x00010001);
    DWORD size = 0;
    // Each variant is asked for both abilities, so the refusal of one is seen beside the success
    // of the other on the same display.
    EXPECT_FALSE(ddc.Get1DLutSize(display, &size));
    const BYTE request[] = {0x82, 0x01, 0xDF};
    EXPECT_TRUE(ddc.SendCommand(display, request, sizeof request));

    CIntelControl10NODDCDriver colour;
    ASSERT_TRUE(colour.EnumerateDisplays());
    // Looked up again because the second driver has enumerated anew, and the pointer from the
    // first walk is not relied on after that.
    display = Displays().at(0x00010001);
    EXPECT_TRUE(colour.Get1DLutSize(display, &size));
    EXPECT_FALSE(colour.SendCommand(display, request, sizeof request));
}

TEST_F(IgclDriverTest, UnloadingClosesTheSessionAndTheNextWalkOpensIt)
{
    ASSERT_TRUE(driver_.EnumerateDisplays());
    // Counted from here: drivers of an earlier test may close their session as the process state is reset.
    const std::size_t closes = CallsOf("ctlClose").size();
    const std::size_t inits = CallsOf("ctlInit").size();
    EXPECT_TRUE(driver_.UnloadLib());
    EXPECT_EQ(CallsOf("ctlClose").size(), closes + 1);
    ASSERT_TRUE(driver_.LoadLib());
    // Exactly one further ctlInit shows that LoadLib opened a new session after the close.
    EXPECT_EQ(CallsOf("ctlInit").size(), inits + 1);
    // The displays are there after the reload without the test calling EnumerateDisplays again.
    EXPECT_EQ(Displays().size(), 3u);
}

} // namespace
} // namespace DisplayTesting
