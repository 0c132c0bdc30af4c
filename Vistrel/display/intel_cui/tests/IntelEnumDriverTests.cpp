/*
 * Tests how CIntelEnumDriver finds the CUI object, turns the monitors of the Intel outputs into
 * displays and reports on cards, EDID data and itself. LoadLib does the enumeration and fills the
 * display system, so the tests change the machine or the registered COM classes before it. The
 * results are then read from the driver and from the displays found by id.
 */
#include "Vistrel/display/intel_cui/IntelDDCDriver.h"
#include "Vistrel/display/intel_cui/IntelDisplay.h"
#include "Vistrel/display/intel_cui/tests/CuiTestSupport.h"

#include "Platform/com/ComClasses.h"
#include "Platform/com/GlobalInterfaceTable.h"

#include <gtest/gtest.h>

namespace CuiTesting {
namespace {

namespace Cui = Platform::Cui;

class IntelEnumDriverTest : public CuiDriverTest {};

TEST_F(IntelEnumDriverTest, MonitorsOfTheIntelOutputsBecomeDisplaysNumberedInOrder)
{
    CIntelEnumDriver driver;
    ASSERT_TRUE(driver.LoadLib());
    EXPECT_EQ(system_->DisplayMapSize(), 3u);
    // The low half of an id is the output and the high half the monitor's place on it, so
    // 0x00020001 is the second monitor of output 1. Display numbers simply run on across outputs.
    const DWORD ids[] = {0x00010001, 0x00020001, 0x00010002};
    const char* sources[] = {"\\\\.\\DISPLAY1", "\\\\.\\DISPLAY1", "\\\\.\\DISPLAY2"};
    for (DWORD i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto* display = dynamic_cast<CIntelDisplay*>(Display(ids[i]));
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->GetDisplayNumber(), i + 1);
        EXPECT_EQ(display->Record().DisplayNumber(), i + 1);
        EXPECT_EQ(display->DeviceName(), sources[i]);
        EXPECT_EQ(display->Record().MonitorId(), Cui::CuiMonitorId(sources[i], i == 1 ? 1 : 0));
        EXPECT_EQ(display->GetDriver(), &driver);
    }
    const auto& edid = Platform::CurrentMachine()->FindMonitor("c")->edid;
    auto* third = dynamic_cast<CIntelDisplay*>(Display(0x00010002));
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(std::equal(edid.begin(), edid.begin() + 128, third->Record().Edid()));

    // One card per Intel output; the NVIDIA output has none.
    CardInfo first, second;
    ASSERT_TRUE(driver.GetCardInfo(0, &first));
    ASSERT_TRUE(driver.GetCardInfo(1, &second));
    EXPECT_EQ(first.PciID, 0x8086u);
    EXPECT_EQ(first.ChipID, 0xFACEu);
    EXPECT_EQ(first.GpuCount, 2u);
    // Both cards come from the same adapter, so the records agree byte for byte, and both count
    // two Intel outputs.
    EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);
    EXPECT_FALSE(driver.GetCardInfo(3, &first));
}

TEST_F(IntelEnumDriverTest, AMonitorWithoutEdidKeepsItsNumberAndMonitorId)
{
    // 100 bytes are less than the 128 of an EDID base block, so no display is made. Number 2 stays
    // unused instead of passing to the next monitor, because MonitorIds is indexed by display
    // number minus one.
    ChangeMonitor("b", [](Platform::MachineMonitor& m) { m.edid.resize(100); });
    CIntelEnumDriver driver;
    ASSERT_TRUE(driver.LoadLib());
    EXPECT_EQ(system_->DisplayMapSize(), 2u);
    EXPECT_EQ(Display(0x00020001), nullptr);
    auto* third = dynamic_cast<CIntelDisplay*>(Display(0x00010002));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetDisplayNumber(), 3u);
    ASSERT_EQ(driver.MonitorIds().size(), 3u);
    EXPECT_EQ(driver.MonitorIds()[2], third->Record().MonitorId());
}

TEST_F(IntelEnumDriverTest, ExtensionBlocksAreReadWhileTheBufferHasRoom)
{
    ChangeMonitor("a", [](Platform::MachineMonitor& m) {
        m.edid.resize(256, 0x5A);
        // Byte 126 of the base block gives the number of extension blocks, here the 128 bytes of
        // 0x5A just added.
        m.edid[126] = 1;
    });
    CIntelEnumDriver driver;
    ASSERT_TRUE(driver.LoadLib());
    BYTE buffer[256] = {};
    DWORD length = sizeof buffer;
    ASSERT_TRUE(driver.GetEdidData(Display(0x00010001), buffer, &length));
    EXPECT_EQ(length, 256u);
    EXPECT_EQ(buffer[200], 0x5A);
    // The length is the buffer size going in and the bytes read coming out. 200 has room for one
    // block of 128 but not for two, and no part of a block is copied.
    length = 200;
    ASSERT_TRUE(driver.GetEdidData(Display(0x00010001), buffer, &length));
    EXPECT_EQ(length, 128u);
}

TEST_F(IntelEnumDriverTest, WithoutTheObjectOrItsInterfaceNothingIsEnumerated)
{
    Platform::ResetComClassesForTest();
    {
        CIntelEnumDriver driver;
        EXPECT_FALSE(driver.LoadLib());
        CardInfo card;
        // A value other than zero shows that the failing call clears the record.
        card.GpuCount = 5;
        EXPECT_FALSE(driver.GetCardInfo(0, &card));
        EXPECT_EQ(card.GpuCount, 0u);
    }
    // This time the object can be created but does not offer the interface, a separate way for
    // LoadLib to fail.
    Cui::InstallCuiExternal({.offersInterface = false});
    CIntelEnumDriver driver;
    EXPECT_FALSE(driver.LoadLib());
    EXPECT_TRUE(Cui::CuiCallLog().empty());
    EXPECT_EQ(system_->DisplayMapSize(), 0u);
}

TEST_F(IntelEnumDriverTest, TheInterfaceIsKeptInTheGlobalTableUntilTheDdcPartCloses)
{
    {
        CIntelDDCDriver driver;
        ASSERT_TRUE(driver.LoadLib());
        EXPECT_EQ(Platform::GlobalInterfaceCountForTest(), 1u);
        EXPECT_TRUE(driver.UnloadLib());
        // The first call gave the interface up, so the second finds nothing to release and answers
        // FALSE.
        EXPECT_FALSE(driver.UnloadLib());
    }
    EXPECT_EQ(Platform::GlobalInterfaceCountForTest(), 0u);
}

TEST_F(IntelEnumDriverTest, DriverInfoNamesTheDriverAndClearsTheTailOfVersionEight)
{
    CIntelEnumDriver driver("INTEL DDC API");
    DriverInfoRecord record;
    record.version = 8;
    std::memset(record.reserved, 0xEE, sizeof record.reserved);
    ASSERT_TRUE(driver.GetDriverInfo(&record));
    EXPECT_STREQ(record.name, "INTEL DDC API");
    EXPECT_EQ(record.apiNumber, 6u);
    EXPECT_EQ(record.capabilityMask, 0x00E80423u);
    // For version 8 the first 20 reserved bytes keep the caller's content, and clearing starts at
    // index 20.
    EXPECT_EQ(record.reserved[19], 0xEE);
    EXPECT_EQ(record.reserved[20], 0);
    EXPECT_EQ(driver.GetDriverType(), 6u);
    EXPECT_EQ(driver.GetDriverKind(), kKindIntelCui);
}

} // namespace
} // namespace CuiTesting
