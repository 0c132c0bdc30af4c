/*
 * Runs CEnumeration and CGDIDriver against a simulated Windows machine and checks what ends up in
 * the display cache. The machine's monitors are seeded into a simulated registry; CEnumeration
 * lists them, compares their EDIDs with those a driver reports, and writes records that the tests
 * read back by offset. A driver display that matches no Windows monitor becomes an orphan record.
 * EdidDriver plays a vendor driver with chosen EDIDs. After a change to the machine's monitors the
 * registry must be seeded again before enumerating, or it would still describe the old ones.
 */
#include "Vistrel/display/tests/DisplayTestSupport.h"

#include "Platform/machine/CurrentMachine.h"
#include "Platform/machine/Edid.h"
#include "Simulators/machine/MachineBuilders.h"
#include "Simulators/machine/RegistrySeeds.h"
#include "Vistrel/display/Enumeration.h"
#include "Vistrel/display/GDIDriver.h"

#include <gtest/gtest.h>

namespace DisplayTesting {
namespace {

using namespace DisplayCache;

// A vendor driver whose displays read the EDIDs it is given, one card each port's card.
class EdidDriver : public BusDriver {
public:
    EdidDriver() : BusDriver(kKindNvidia, 10) {}
    void Add(DWORD port, std::vector<BYTE> edid, std::string device = "\\\\.\\DISPLAY3")
    {
        auto display = std::make_shared<FakeDisplay>(kKindNvidia, port);
        display->SetDriver(this);
        display->SetDeviceName(device);
        edids_[port] = std::move(edid);
        AddDisplay(port, display);
        // The low word of a port is the card and the high word the display on it, so 0x20001 is
        // the second display of card 1 and leaves the count at 1.
        cards_ = std::max<DWORD>(cards_, port & 0xFFFF);
    }
    BOOL GetCardInfo(DWORD, CardInfo* card) override
    {
        *card = CardInfo{};
        card->PciID = 0x10DE;
        card->GpuCount = cards_;
        return TRUE;
    }
    BOOL GetEdidData(CDisplay* display, BYTE* buffer, DWORD* length) override
    {
        const auto it = edids_.find(display->GetDisplayId());
        if (it == edids_.end() || *length < it->second.size()) {
            return FALSE;
        }
        std::copy(it->second.begin(), it->second.end(), buffer);
        return TRUE;
    }

private:
    std::map<DWORD, std::vector<BYTE>> edids_;
    DWORD cards_ = 1;
};

class EnumerationTest : public DisplaySdkTest {
protected:
    void SetUp() override
    {
        DisplaySdkTest::SetUp();
        ASSERT_TRUE(Simulators::SeedMachineRegistry(*Platform::CurrentMachine()));
    }

    static std::vector<BYTE> EdidOf(const char* monitorId)
    {
        // Returned as a copy, so it stays valid when the test replaces the machine.
        return Platform::CurrentMachine()->FindMonitor(monitorId)->edid;
    }

    static std::vector<BYTE> Revision(std::vector<BYTE> edid, BYTE revision)
    {
        // Changes byte 19 alone; the checksum in byte 127 keeps its old value, so a comparison
        // with the result demands that the other bytes are untouched.
        edid[19] = revision;
        return edid;
    }

    static std::vector<BYTE> Unknown(std::uint16_t productCode)
    {
        Platform::EdidFields fields;
        // The ID HOT belongs to neither monitor that Windows lists, so a display with this EDID
        // stays unmatched.
        fields.pnpId = "HOT";
        fields.productCode = productCode;
        return Platform::BuildEdid(fields);
    }

    // Looks a record up by port, for tests that should not depend on its position; null when no
    // record has that port.
    std::uint8_t* FindRecordByPort(DWORD port)
    {
        for (DWORD i = 0; i < kRecordCount; ++i) {
            if (ReadU32(Record(i), kPort) == port) {
                return Record(i);
            }
        }
        return nullptr;
    }

    EdidDriver driver_;
};

TEST_F(EnumerationTest, WindowsMonitorsAreListedWithTheirRegistryEdid)
{
    CEnumeration enumeration(system_);
    enumeration.GetDisplayMonitorInfo(&driver_);
    const auto& list = enumeration.MonitorList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].adapterNumber, 1u);
    EXPECT_EQ(list[1].adapterNumber, 3u);
    EXPECT_EQ(list[1].entry.monitorDeviceName, "\\\\.\\DISPLAY3\\Monitor0");
    EXPECT_EQ(list[1].entry.adapterDeviceName, "\\\\.\\DISPLAY3");
    EXPECT_EQ(list[1].entry.adapterDescription, "NVIDIA GeForce RTX 3050 Laptop GPU");
    // The registry stores revision 4 as 3.
    const auto expected = Revision(EdidOf("external"), 3);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), list[1].entry.registryEdid.begin()));
}

TEST_F(EnumerationTest, MonitorKeysAreLookedUpByModelAndDriverValue)
{
    ASSERT_TRUE(Platform::UpdateCurrentMachine([](Platform::SimulatedMachine& m) {
        auto* monitor = m.FindMonitor("external");
        monitor->pnpId = "ABC";
        monitor->productCode = 0x1234;
        monitor->driverIndex = "0005";
        // The EDID carries the ID and product code as bytes of its own, so it must be rebuilt
        // after these fields change.
        Platform::RebuildEdid(*monitor);
    }));
    ASSERT_TRUE(Simulators::SeedMachineRegistry(*Platform::CurrentMachine()));
    EXPECT_EQ(Platform::CurrentMachine()->FindMonitor("external")->DeviceId(),
              "MONITOR\\ABC1234\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0005");
    std::array<BYTE, 128> edid{};
    std::string description = "kept";
    ASSERT_TRUE(EnumerateMonitorRegistryKeys("System\\CurrentControlSet\\Enum\\Display\\ABC1234",
                                             "{4d36e96e-e325-11ce-bfc1-08002be10318}\\0005", edid.data(), &description));
    EXPECT_TRUE(std::equal(edid.begin(), edid.end(), EdidOf("external").begin()));
    // The 7s are a pattern to recognise. A model key that exists answers TRUE even if no instance
    // has driver value 0009, so the return value alone does not tell whether the EDID was filled
    // in.
    edid.fill(7);
    EXPECT_TRUE(EnumerateMonitorRegistryKeys("System\\CurrentControlSet\\Enum\\Display\\ABC1234",
                                             "{4d36e96e-e325-11ce-bfc1-08002be10318}\\0009", edid.data(), nullptr));
    EXPECT_EQ(edid[0], 7); // no instance matched: untouched
    EXPECT_FALSE(EnumerateMonitorRegistryKeys("System\\CurrentControlSet\\Enum\\Display\\XYZ0000", "", edid.data(), nullptr));
}

TEST_F(EnumerationTest, ARevisionFourEdidMatchesTheRegistrysRevisionThree)
{
    driver_.Add(0x10001, EdidOf("external"));
    CEnumeration enumeration(system_);
    EXPECT_EQ(enumeration.Enumerate(&driver_), 2u);
    // The external monitor is the second entry of Windows' list.
    std::uint8_t* record = Record(1);
    EXPECT_EQ(record[kEnumerated], 1);
    EXPECT_EQ(ReadU32(record, kPort), 0x10001u);
    EXPECT_EQ(ReadText(record, kMonitorDeviceName), "\\\\.\\DISPLAY3\\Monitor0");
    // The record keeps the registry's bytes with revision 3, while item 121 below answers 1.4 for
    // the same display.
    EXPECT_EQ(record[kEdid + 19], 3);
    EXPECT_EQ(system_->FindDisplay((DisplayKey{kKindNvidia} << 32) | 0x10001)->DeviceName(), "\\\\.\\DISPLAY3");
    EXPECT_TRUE(GetDisplayCache()->IsValid());
    char revision[8];
    DWORD length = sizeof revision;
    ASSERT_EQ(GetDisplayCache()->GetDisplayInfo(system_->FindDisplay((DisplayKey{kKindNvidia} << 32) | 0x10001), 121,
                                                revision, &length),
              0);
    EXPECT_STREQ(revision, "1.4");
}

TEST_F(EnumerationTest, AZeroEdidNeverAssociates)
{
    // Both sides now hold 128 zero bytes, equal byte for byte; a plain comparison would pair up
    // displays whose EDIDs are merely blank.
    ASSERT_TRUE(Platform::UpdateCurrentMachine(
        [](Platform::SimulatedMachine& m) { m.FindMonitor("external")->edid.assign(128, 0); }));
    ASSERT_TRUE(Simulators::SeedMachineRegistry(*Platform::CurrentMachine()));
    driver_.Add(0x10001, std::vector<BYTE>(128, 0));
    CEnumeration enumeration(system_);
    enumeration.Enumerate(&driver_);
    // One vendor, one supported orphan: its record moves from 5 to 1.
    EXPECT_EQ(ReadText(Record(1), kMonitorDescription), "Hot Plugged Monitor");
    EXPECT_EQ(Record(5)[kEnumerated], 0);
}

TEST_F(EnumerationTest, AnUnmatchedDisplayBecomesRecordFiveWithItsOwnDdcFlag)
{
    driver_.Add(0x10001, Unknown(1));
    CEnumeration enumeration(system_);
    enumeration.SetVendorCount(2, true); // no workaround moving record 5
    enumeration.Enumerate(&driver_);
    std::uint8_t* record = Record(5);
    EXPECT_EQ(ReadText(record, kAdapterDescription), "n/a");
    EXPECT_EQ(ReadText(record, kAdapterDeviceId), "No Windows Info Availalbe");
    EXPECT_EQ(ReadText(record, kMonitorDeviceName), "No Windows Info Available");
    EXPECT_EQ(ReadText(record, kMonitorDescription), "Hot Plugged Monitor");
    EXPECT_EQ(record[kDdcFlag], 1); // the external monitor answers MCCS 2.2
    // Record 0 belongs to a monitor listed by Windows, so the flag found for the orphan must not
    // show up there.
    EXPECT_EQ(Record(0)[kDdcFlag], 0);
}

TEST_F(EnumerationTest, AnUnmatchedDisplayAfterAMatchedOneIsStillAnOrphan)
{
    // The first display matches a Windows monitor, the second does not. The match of the first
    // must not carry over, and the orphan does not count towards the result, which stays 2.
    driver_.Add(0x10001, EdidOf("external"));
    driver_.Add(0x20001, Unknown(2));
    CEnumeration enumeration(system_);
    enumeration.SetVendorCount(2, true);
    EXPECT_EQ(enumeration.Enumerate(&driver_), 2u);
    EXPECT_EQ(ReadU32(Record(5), kPort), 0x20001u);
    EXPECT_EQ(ReadText(Record(5), kMonitorDescription), "Hot Plugged Monitor");
}

TEST_F(EnumerationTest, MccsVersionDecidesTheOrphansDdcSupport)
{
    // The high byte is the major version: 2.1 and 1.0 are accepted, while 4.0 and a plain 0 are
    // not.
    const std::pair<std::uint16_t, bool> cases[] = {{0x0201, true}, {0x0400, false}, {0, false}, {0x0100, true}};
    for (const auto& [version, supported] : cases) {
        // The init capture copies the value, because a structured binding cannot be captured
        // directly before C++20.
        ASSERT_TRUE(Platform::UpdateCurrentMachine([v = version](Platform::SimulatedMachine& m) {
            m.FindMonitor("external")->ddc.FindControl(0xDF)->current = v;
        }));
        // A flag left from the previous round would otherwise hide a missing write.
        GetDisplayCache()->Clear();
        auto display = ExternalDisplay(&driver_);
        CEnumeration enumeration(system_);
        DWORD orphan = 5;
        EXPECT_EQ(enumeration.CheckSupportedMethod(display.get(), 0x10001, orphan), supported) << version;
        EXPECT_EQ(Record(5)[kDdcFlag], supported ? 1 : 0);
    }
}

TEST_F(EnumerationTest, TwelveMonitorsWriteNothingPastTheLastRecord)
{
    Platform::SimulatedMachine machine;
    auto& adapter = Simulators::AddAdapter(machine, Simulators::MakeAdapter("gpu", "NVIDIA GeForce", 0x10DE, 0x2504, 0x1));
    for (int i = 0; i < 12; ++i) {
        // Product codes 0x2000 to 0x200B keep the twelve EDIDs distinct, so a display can match
        // just one monitor.
        auto output = Simulators::MakeOutput(i + 1, RECT{i * 100, 0, i * 100 + 100, 100},
                                             Simulators::MakeMonitor("m" + std::to_string(i), "NVK",
                                                                     static_cast<std::uint16_t>(0x2000 + i), "M"));
        adapter.outputs.push_back(output);
    }
    ASSERT_TRUE(Platform::SetCurrentMachine(machine));
    ASSERT_TRUE(Simulators::SeedMachineRegistry(machine));
    for (int i = 0; i < 12; ++i) {
        // Five displays go on a card: i = 0 gives 0x10001, i = 4 gives 0x50001, i = 5 starts card
        // 2 at 0x10002, and i = 11 gives 0x20003.
        driver_.Add(0x10001 + 0x10000 * (i % 5) + i / 5, Platform::CurrentMachine()->FindMonitor("m" + std::to_string(i))->edid);
    }
    std::vector<BYTE> before(GetDisplayCache()->Trailer(), GetDisplayCache()->Trailer() + kTrailerSize);
    CEnumeration enumeration(system_);
    enumeration.SetVendorCount(2, true);
    enumeration.Enumerate(&driver_);
    // Only the trailer's own fields changed.
    const std::uint8_t* trailer = GetDisplayCache()->Trailer();
    // An index that ran on past the last record would write outside the records; these trailer
    // fields must still be zero.
    EXPECT_EQ(ReadU32(trailer, 0), 0u);
    EXPECT_EQ(ReadU32(trailer, 16), 0u);
    EXPECT_EQ(ReadU32(trailer, 20), 0u);
    for (DWORD i = 0; i < kRecordCount; ++i) {
        EXPECT_EQ(Record(i)[kEnumerated], 1) << i;
    }
}

TEST_F(EnumerationTest, AValidCacheAnswersTheStoredCount)
{
    // With the cache marked valid the stored 4 comes back although the machine has two monitors,
    // and the empty list shows that none were listed on the way.
    GetDisplayCache()->SetDisplayCount(4);
    GetDisplayCache()->SetValid(true);
    CEnumeration enumeration(system_);
    EXPECT_EQ(enumeration.Enumerate(&driver_), 4u);
    EXPECT_TRUE(enumeration.MonitorList().empty());
}

TEST_F(EnumerationTest, ARadeonAdapterRaisesTheMonitorsPerCard)
{
    // The limit is not held by the enumeration object: it is read before one exists and again
    // after listing has raised it.
    EXPECT_EQ(MonitorsPerCard(), 5u);
    ASSERT_TRUE(Platform::UpdateCurrentMachine(
        [](Platform::SimulatedMachine& m) { m.adapters[1].description = "AMD Radeon RX 6600"; }));
    CEnumeration enumeration(system_);
    enumeration.GetDisplayMonitorInfo(&driver_);
    EXPECT_EQ(MonitorsPerCard(), 16u);
}

class GdiDriverTest : public EnumerationTest {
protected:
    // Built before SetUp runs, so a test first arranges the machine and then calls LoadLib or
    // EnumerateDisplays to read it.
    CGDIDriver gdi_;
};

TEST_F(GdiDriverTest, TwoMonitorsOnOneOutputGetTwoIds)
{
    ASSERT_TRUE(Platform::UpdateCurrentMachine([](Platform::SimulatedMachine& m) {
        auto& output = m.adapters[0].outputs[0];
        output.monitors.push_back(Simulators::MakeMonitor("second", "NVK", 0x5555, "Second"));
    }));
    ASSERT_TRUE(Simulators::SeedMachineRegistry(*Platform::CurrentMachine()));
    ASSERT_TRUE(gdi_.LoadLib());
    // The low word is the number of the display device and the high word counts the monitors on
    // it, so the second monitor on DISPLAY1 gets 0x20001 and the one on DISPLAY3 gets 0x10003.
    EXPECT_NE(system_->FindDisplay((DisplayKey{kKindGdi} << 32) | 0x10001), nullptr);
    EXPECT_NE(system_->FindDisplay((DisplayKey{kKindGdi} << 32) | 0x20001), nullptr);
    EXPECT_NE(system_->FindDisplay((DisplayKey{kKindGdi} << 32) | 0x10003), nullptr);
}

TEST_F(GdiDriverTest, DisplaysCarryTheirRegistryEdidAndSerial)
{
    ASSERT_TRUE(gdi_.LoadLib());
    CDisplay* display = system_->FindDisplay((DisplayKey{kKindGdi} << 32) | 0x10003);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetDisplayId(), 0x10003u);
    EXPECT_EQ(display->DeviceName(), "\\\\.\\DISPLAY3");
    std::array<BYTE, 128> edid{};
    DWORD length = 128;
    ASSERT_TRUE(gdi_.GetEdidData(display, edid.data(), &length));
    // Compared with the monitor's own EDID, revision included, whereas the list entry of the
    // enumeration is expected to carry revision 3.
    const auto expected = EdidOf("external");
    EXPECT_TRUE(std::equal(edid.begin(), edid.end(), expected.begin()));
    length = 127;
    EXPECT_FALSE(gdi_.GetEdidData(display, edid.data(), &length));
    std::array<BYTE, 232> record{};
    // The record needs the full 232 bytes; one less is refused. The model ID starts at offset 4
    // and the device name at 68.
    EXPECT_FALSE(display->GetVendorRecord(record.data(), 231));
    ASSERT_TRUE(display->GetVendorRecord(record.data(), 232));
    EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 4), "NVK6A10");
    EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 68), "\\\\.\\DISPLAY3");
}

TEST_F(GdiDriverTest, TheIdentityComesFromTheEdidOfTheRecord)
{
    ASSERT_TRUE(gdi_.LoadLib());
    CDisplay* display = system_->FindDisplay((DisplayKey{kKindGdi} << 32) | 0x10003);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetApiType(), kKindGdi);
    std::string id;
    ASSERT_TRUE(display->GetMonitorId(&id));
    EXPECT_EQ(id, "NVK6A10");
    std::string serial;
    ASSERT_TRUE(display->GetMonitorSerialNumber(&serial));
    EXPECT_EQ(serial, "16843009");
    const auto edid = EdidOf("external");
    char code[6] = {};
    ASSERT_TRUE(display->GetPanelCode(code, sizeof code));
    EXPECT_TRUE(std::equal(code, code + 5, edid.begin() + 95));
}

TEST_F(GdiDriverTest, TwoRunsGiveOneGpuCount)
{
    // A run must replace the card count and not add to it: the second one sees the same three
    // sources and still has to give 2.
    gdi_.EnumerateDisplays();
    gdi_.EnumerateDisplays();
    CardInfo card;
    ASSERT_TRUE(gdi_.GetCardInfo(0, &card));
    EXPECT_EQ(card.GpuCount, 2u); // three sources, so two cards
    EXPECT_EQ(card.PciID, 0x1002u);
    EXPECT_EQ(card.ChipID, 0xFACEu);
    CardInfo first;
    ASSERT_TRUE(gdi_.GetCardInfo(1, &first));
    EXPECT_EQ(first.PciID, card.PciID);
    EXPECT_FALSE(gdi_.GetCardInfo(3, &card));
}

TEST_F(GdiDriverTest, AnEmptyDesktopMakesNoDisplayAndNoCard)
{
    ASSERT_TRUE(Platform::SetCurrentMachine(Platform::SimulatedMachine::Empty()));
    EXPECT_FALSE(gdi_.EnumerateDisplays());
    CardInfo card;
    EXPECT_FALSE(gdi_.GetCardInfo(0, &card));
}

TEST_F(GdiDriverTest, TheEnumerationRecordsGdiDisplaysByTheirKind)
{
    ASSERT_TRUE(system_->EnumerateAdapters(0));
    // This test does not load gdi_; the displays come from the system's own enumeration, so the
    // record is found by port and not by a fixed position.
    std::uint8_t* record = FindRecordByPort(0x10001);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(ReadText(record, kMonitorDeviceName), "\\\\.\\DISPLAY1\\Monitor0");
    EXPECT_EQ(record[kEnumerated], 1);
}

} // namespace
} // namespace DisplayTesting
