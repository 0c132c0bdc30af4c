/*
 * Checks the two ways a driver reaches a monitor: the Vista calls, which depend on
 * EnumerateDisplays, and the DDC/CI packets that BusDriver sends over the simulated bus. Tests tie
 * a display to the driver by pointer and device name, and some first change the simulated monitor
 * or the cache record at the display's index. The driver's counters then tell whether a value came
 * over the bus, and the machine's own monitor state tells whether a write arrived.
 */
#include "Vistrel/display/tests/DisplayTestSupport.h"

#include "Platform/machine/CurrentMachine.h"

#include <gtest/gtest.h>

namespace DisplayTesting {
namespace {

class DriverTest : public DisplaySdkTest {
protected:
    // GoogleTest builds a new fixture for each test, so the sent and reads counters start at 0
    // every time.
    BusDriver driver_;
};

TEST_F(DriverTest, TheMonitorConfigurationRoadWaitsForItsEnumeration)
{
    auto display = ExternalDisplay(&driver_);
    EXPECT_FALSE(driver_.VistaSetVCPFeature(display.get(), 0x10, 20));
    // Reads the simulated monitor directly, which shows that the refused write really left the old
    // 70 in place.
    EXPECT_EQ(Platform::CurrentMachine()->FindMonitor("external")->ddc.FindControl(0x10)->current, 70);
    EXPECT_TRUE(driver_.EnumerateDisplays());
    EXPECT_TRUE(driver_.VistaSetVCPFeature(display.get(), 0x10, 20));
    // The type starts at 9 so that the 0 expected below must have been written by the call.
    DWORD type = 9, maximum = 0, current = 0;
    ASSERT_TRUE(driver_.VistaGetVCPFeature(display.get(), 0x10, &type, &maximum, &current));
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(maximum, 100u);
    EXPECT_EQ(current, 20u);
    EXPECT_TRUE(driver_.VistaIsDDCSupported(display.get()));
    EXPECT_TRUE(display->IsDdcSupportedByMonitorApi());
}

TEST_F(DriverTest, AnUnknownDisplayLeavesTheOutputsAsTheyWere)
{
    driver_.EnumerateDisplays();
    auto display = ExternalDisplay(&driver_);
    // The enumeration has run, so the failure comes from the name matching no monitor. The
    // distinct values 1, 2 and 3 would show a write to any output.
    display->SetDeviceName("\\\\.\\DISPLAY9");
    DWORD type = 1, maximum = 2, current = 3;
    EXPECT_FALSE(driver_.VistaGetVCPFeature(display.get(), 0x10, &type, &maximum, &current));
    EXPECT_EQ(type, 1u);
    EXPECT_EQ(maximum, 2u);
    EXPECT_EQ(current, 3u);
    display->SetDeviceName("");
    EXPECT_FALSE(driver_.VistaSetVCPFeature(display.get(), 0x10, 1));
}

TEST_F(DriverTest, TheSilentPanelDoesNotSupportDdc)
{
    driver_.EnumerateDisplays();
    auto panel = ExternalDisplay(&driver_);
    panel->SetDeviceName("\\\\.\\DISPLAY1");
    EXPECT_FALSE(driver_.VistaIsDDCSupported(panel.get()));
    EXPECT_FALSE(panel->IsDdcSupportedByMonitorApi());
}

TEST_F(DriverTest, CapabilityStringAndDriverInfoOfTheRoad)
{
    driver_.EnumerateDisplays();
    auto display = ExternalDisplay(&driver_);
    char text[1024] = {};
    // The call takes no buffer size, so the buffer has to be large enough for the whole string and
    // its terminator.
    ASSERT_TRUE(driver_.VistaGetCapString(display.get(), text));
    EXPECT_EQ(std::string(text), Platform::CurrentMachine()->FindMonitor("external")->ddc.capabilities);
    DriverInfoRecord record;
    ASSERT_TRUE(driver_.VistaGetDriverInfo(display.get(), &record));
    EXPECT_STREQ(record.name, "Vista API");
    EXPECT_EQ(record.apiNumber, 3u);
    EXPECT_EQ(record.capabilityMask, 0x623u);
}

TEST_F(DriverTest, MonitorConfigurationCallsAreSpacedByEightyMilliseconds)
{
    driver_.EnumerateDisplays();
    auto display = ExternalDisplay(&driver_);
    DWORD type, maximum, current;
    ASSERT_TRUE(driver_.VistaGetVCPFeature(display.get(), 0x12, &type, &maximum, &current));
    // The test clock records the waits, and the last one belongs to the read just made.
    EXPECT_EQ(TestClock().Sleeps().back(), Platform::Milliseconds(80));
}

TEST_F(DriverTest, ReadsOfAConfirmedDisplayGoOverItsDriverAndPackedReadsNeedTheDdcFlag)
{
    auto display = ExternalDisplay(&driver_, 2);
    // Record 2 is not marked yet, so the packed read answers 0 without sending a packet. The plain
    // read below works all the same, because FakeDisplay starts out with DDC/CI confirmed.
    EXPECT_EQ(display->GetVCPPacked(0xDF), 0u);
    EXPECT_EQ(driver_.sent, 0);
    DWORD type, maximum, current;
    ASSERT_TRUE(display->GetVCPFeature(0x10, &type, &maximum, &current));
    EXPECT_EQ(maximum, 100u);
    EXPECT_EQ(current, 70u);
    MarkSpeaking(2);
    // The maximum sits in the upper 16 bits and the current value in the lower, so the result is
    // 0xFFFF0202.
    EXPECT_EQ(display->GetVCPPacked(0xDF), (0xFFFFu << 16) | 0x0202u);
    BYTE request[10], reply[12];
    DWORD requestLength = sizeof request, replyLength = sizeof reply;
    // 0x100 is one more than a single-byte control code can hold, so it is refused.
    EXPECT_FALSE(display->getRange(0x100, &type, &maximum, &current, request, &requestLength, reply, &replyLength));
}

TEST_F(DriverTest, TheMccsVersionIsReadOnceAndKeptButASilentMonitorIsAskedAgain)
{
    auto display = ExternalDisplay(&driver_, 2);
    EXPECT_EQ(display->GetMccsVersion(), 0x0202u);
    // The number of packets is not fixed here; what matters is that the second call adds none.
    const int sent = driver_.sent;
    EXPECT_GT(sent, 0);
    EXPECT_EQ(display->GetMccsVersion(), 0x0202u);
    EXPECT_EQ(driver_.sent, sent);

    ASSERT_TRUE(Platform::UpdateCurrentMachine(
        [](Platform::SimulatedMachine& m) { m.FindMonitor("external")->ddc.noReply = true; }));
    // A new display on another index, so the version kept for the first one cannot answer for it.
    auto silent = ExternalDisplay(&driver_, 0);
    MarkSpeaking(0);
    EXPECT_EQ(silent->GetMccsVersion(), 0u);
    const int reads = driver_.reads;
    EXPECT_EQ(silent->GetMccsVersion(), 0u);
    // A 0 is not kept as an answer, so the second call goes back to the bus and the count rises.
    EXPECT_GT(driver_.reads, reads);
}

TEST_F(DriverTest, ADisplayIndexPastTheRecordsNeverReachesTheCache)
{
    // Index 9 has no cache record. Each of the calls below has to refuse it by itself, with FALSE
    // or 0 according to its return type.
    auto display = ExternalDisplay(&driver_, 9);
    DWORD length = 4;
    const BYTE request[4] = {0x51, 0x82, 0x01, 0x10};
    EXPECT_FALSE(display->SendVcpCommand(request, &length));
    EXPECT_EQ(display->GetVCPPacked(0x10), 0u);
    char text[64];
    DWORD size = sizeof text;
    EXPECT_EQ(display->GetDisplayInfo(100, text, &size), 0);
}

TEST_F(DriverTest, ASilentMonitorIsReadFiveTimesThenFails)
{
    ASSERT_TRUE(Platform::UpdateCurrentMachine(
        [](Platform::SimulatedMachine& m) { m.FindMonitor("external")->ddc.noReply = true; }));
    auto display = ExternalDisplay(&driver_, 0);
    MarkSpeaking(0);
    DWORD type, maximum, current;
    EXPECT_FALSE(display->GetVCPFeature(0x10, &type, &maximum, &current));
    // BusDriver counts a read before it knows the outcome, so the five failed attempts are all
    // included.
    EXPECT_EQ(driver_.reads, 5);
    // This road clears the maximum on failure, whereas the Vista read leaves its outputs as they
    // were.
    EXPECT_EQ(maximum, 0u);
}

} // namespace
} // namespace DisplayTesting
