/*
 * Tests CAMDDriver and the ADL loading beneath it on simulated machines: enumeration, EDID and DDC
 * transfers, hardware I2C, gamut, colour and clone calls. A test chooses a machine, loads the
 * driver, and may then make a named ADL entry fail, fault or be absent. Results are checked
 * through return values, recorded ADL calls, captured log lines and the message that
 * GetDriverVersion hands out. The order is part of the setup: the machine and any absent entry
 * must be in place before the library is loaded.
 */
#include "Vistrel/display/amd/tests/AmdTestMachine.h"

#include "Platform/core/LastError.h"
#include "Platform/modules/ModuleLoader.h"
#include "Vistrel/display/DisplayCacheLayout.h"
#include "Vistrel/display/amd/AMDDriver.h"

#include <gtest/gtest.h>

#include <array>

namespace AmdTesting {
namespace {

class AMDDriverTest : public AmdDriverTest {
protected:
    // The lower 32 bits hold the id: its high word is the connector counted from one and its low
    // word the ordinal of the adapter. Connector 2 with ordinal 2 gives 0x00030002.
    static constexpr DisplayKey Key(DWORD id) { return (static_cast<DisplayKey>(kKindAmd) << 32) | id; }

    CAMDDisplay* Display(DWORD id) { return dynamic_cast<CAMDDisplay*>(system_->FindDisplay(Key(id))); }

    // One GPU, one source, one speaking monitor; the driver loaded.
    CAMDDisplay* OneMonitor()
    {
        Use(Machine({{1}}));
        EXPECT_TRUE(driver_.LoadLib());
        return Display(0x10001);
    }

    // The last DDC block access that sent something.
    static std::vector<unsigned char> LastSent()
    {
        // Reads go through the same ADL entry as sends, so the calls are walked from the newest
        // back to one that asked for no reply. With no such call the empty result fails the
        // comparison in the test.
        const auto calls = Calls("ADL_Display_DDCBlockAccess_Get");
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->receiveLength == 0) {
                return it->sent;
            }
        }
        return {};
    }

    CAMDDriver driver_;
};

TEST_F(AMDDriverTest, TheFirstReadableAdapterIsOrdinalOneAndIdsCarryTheDisplayIndex)
{
    Use(Machine({{1, 1, 1}}));
    // The first source's list cannot be read: ordinals start at the second.
    Platform::SetAdlEntryStatusForTest("ADL_Display_DisplayInfo_Get", ADL_ERR, 0);
    // The list for adapter 0 fails, yet loading succeeds with the other two displays. The
    // connector part of their ids still counts the skipped source, while the ordinal does not.
    ASSERT_TRUE(driver_.LoadLib());
    EXPECT_EQ(system_->DisplayMapSize(), 2u);
    ASSERT_NE(Display(0x00020001), nullptr) << "second source, connector 1, ordinal 1";
    ASSERT_NE(Display(0x00030002), nullptr) << "third source, connector 2, ordinal 2";
    EXPECT_EQ(Display(0x00030002)->GetDisplayNumber(), 2u);
    Platform::SetAdlEntryStatusForTest("ADL_Display_DisplayInfo_Get", ADL_OK, 0);
    // Once the first list is readable, a new enumeration gives ordinal 1 to connector 0. The id
    // 0x00010001 therefore did not exist before this call.
    ASSERT_TRUE(driver_.EnumerateDisplays());
    ASSERT_NE(Display(0x00010001), nullptr) << "connector 0 on the first readable adapter";
    EXPECT_EQ(Display(0x00010001)->GetApiType(), kKindAmd);
    EXPECT_EQ(Display(0x00010001)->DeviceName(), "\\\\.\\DISPLAY1\\Monitor0");
    CardInfo card;
    ASSERT_TRUE(driver_.GetCardInfo(0, &card));
    EXPECT_EQ(card.PciID, 0x1002u);
    EXPECT_EQ(card.GpuCount, 3u);
    // Three adapters are present, so an index of 4 is out of range and must be refused.
    EXPECT_FALSE(driver_.GetCardInfo(4, &card));
}

TEST_F(AMDDriverTest, OneMonitorSeenOnTwoAdaptersIsOneDisplay)
{
    auto machine = Machine({{1}, {1}});
    // Giving the second monitor the EDID of the first makes both adapters report the same monitor,
    // and the display map must then hold one entry, not two.
    machine.adapters[1].outputs[0].monitors[0].edid = machine.adapters[0].outputs[0].monitors[0].edid;
    Use(machine);
    ASSERT_TRUE(driver_.LoadLib());
    EXPECT_EQ(system_->DisplayMapSize(), 1u);
}

TEST_F(AMDDriverTest, ExtensionBlocksFillTheBufferWhileThereIsRoomAndStopAtAFailedBlock)
{
    auto machine = Machine({{1}});
    auto& edid = machine.adapters[0].outputs[0].monitors[0].edid;
    // An EDID is made of 128-byte blocks and byte 126 counts the extensions. Two extensions and
    // the base block make 3 * 128 = 384 bytes.
    edid.resize(384, 0xA5);
    edid[126] = 2;
    Use(machine);
    ASSERT_TRUE(driver_.LoadLib());
    CAMDDisplay* display = Display(0x10001);
    struct Case {
        DWORD room;
        DWORD expected;
    };
    // Extensions are copied only as whole blocks: with room for 200, the base block fits but the
    // next would end at 256, so 128 is reported. A room of 64 cuts the base block itself.
    for (const Case c : {Case{512, 384}, Case{200, 128}, Case{384, 384}, Case{64, 64}}) {
        std::vector<BYTE> buffer(c.room, 0);
        DWORD size = c.room;
        ASSERT_TRUE(driver_.GetEdidData(display, buffer.data(), &size));
        EXPECT_EQ(size, c.expected) << c.room;
    }
    // Three announced, one present: the bytes never read are not counted.
    ASSERT_TRUE(Platform::UpdateCurrentMachine([](Platform::SimulatedMachine& m) {
        auto& bytes = m.adapters[0].outputs[0].monitors[0].edid;
        // The base block and one extension are really there, so reading the second extension
        // fails. The size must stop at 256 and not follow the announced 4 * 128 = 512.
        bytes[126] = 3;
        bytes.resize(256);
    }));
    std::vector<BYTE> buffer(512, 0);
    DWORD size = 512;
    ASSERT_TRUE(driver_.GetEdidData(display, buffer.data(), &size));
    EXPECT_EQ(size, 256u);
}

TEST_F(AMDDriverTest, SendsAddTheMissingAddressesAndTheChecksum)
{
    CAMDDisplay* display = OneMonitor();
    // The checksum is the XOR of both addresses and the payload, 0x63 here, so it is the same
    // whichever addresses the caller supplied.
    const BYTE sum = 0x6E ^ 0x51 ^ 0x82 ^ 0x01 ^ 0xDF;
    // The three packets differ only in the addresses they already carry: 0x51 alone, none, or
    // both. All must end up as the same six bytes, so an address that is present is not added
    // twice.
    for (const std::vector<BYTE>& packet : {std::vector<BYTE>{0x51, 0x82, 0x01, 0xDF}, std::vector<BYTE>{0x82, 0x01, 0xDF},
                                            std::vector<BYTE>{0x6E, 0x51, 0x82, 0x01, 0xDF}}) {
        ASSERT_TRUE(driver_.SendCommand(display, packet.data(), static_cast<DWORD>(packet.size())));
        EXPECT_EQ(LastSent(), (std::vector<unsigned char>{0x6E, 0x51, 0x82, 0x01, 0xDF, sum}));
    }
    const BYTE withSum[] = {0x51, 0x82, 0x01, 0xDF, sum};
    // The packet brings its own checksum; the driver adds the missing 0x6E but no second checksum.
    ASSERT_TRUE(driver_.SendCommandNoCrc(display, withSum, sizeof withSum));
    EXPECT_EQ(LastSent(), (std::vector<unsigned char>{0x6E, 0x51, 0x82, 0x01, 0xDF, sum}));
    // 4198 bytes plus two addresses and a checksum make 4201, one more than the limit. The first
    // byte is 0x01, so neither address counts as present.
    const std::vector<BYTE> tooLong(4198, 0x01);
    EXPECT_FALSE(driver_.SendCommand(display, tooLong.data(), static_cast<DWORD>(tooLong.size())))
        << "with addresses and checksum it passes 4200 bytes";
}

TEST_F(AMDDriverTest, AFailedSendAnswersFalse)
{
    CAMDDisplay* display = OneMonitor();
    const BYTE packet[] = {0x51, 0x82, 0x01, 0xDF};
    Platform::SetAdlEntryStatusForTest("ADL_Display_DDCBlockAccess_Get", ADL_ERR);
    // This message goes to standard output and not to the debug log, hence the gtest capture.
    // ADL_ERR appears in it as -1.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(driver_.SendCommand(display, packet, sizeof packet));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[CAti3Driver::SendCommand] DrvID= 0, DispIndex= 0, result= -1.\n");
    // The variant without checksum must pass the failure on as well; its output is no longer
    // captured.
    EXPECT_FALSE(driver_.SendCommandNoCrc(display, packet, sizeof packet));
}

TEST_F(AMDDriverTest, AFaultInsideTheLibraryIsCaughtAndLogged)
{
    CAMDDisplay* display = OneMonitor();
    // The capture has to exist before the faulting calls, since the log lines are looked up in it
    // afterwards.
    Platform::DebugCapture capture;
    Platform::SetAdlEntryFaultForTest("ADL_Display_DDCBlockAccess_Get", true);
    const BYTE packet[] = {0x51, 0x82, 0x01, 0xDF};
    EXPECT_FALSE(driver_.SendCommand(display, packet, sizeof packet));
    BYTE reply[10] = {};
    EXPECT_FALSE(driver_.GetData(display, reply, sizeof reply));
    // The EDID read uses another ADL entry, so it needs its own fault; the first one covers only
    // sending and reading DDC data.
    Platform::SetAdlEntryFaultForTest("ADL_Display_EdidData_Get", true);
    DWORD size = sizeof reply;
    EXPECT_FALSE(driver_.GetEdidData(display, reply, &size));
    // The prefixes differ between the three methods and are compared literally, so renaming one in
    // the driver breaks this test.
    EXPECT_TRUE(Logged(capture, "[CAMDDDCDriver::SendCommand] exception!!!"));
    EXPECT_TRUE(Logged(capture, "[CAMDDriver::GetData] exception!!!"));
    EXPECT_TRUE(Logged(capture, "[CAti3Driver::GetEdid] exception!!!"));
}

TEST_F(AMDDriverTest, AReplyIsCutAtItsLengthByteAndNeverPastWhatWasAsked)
{
    CAMDDisplay* display = OneMonitor();
    const BYTE request[] = {0x51, 0x82, 0x01, 0xDF};
    struct Case {
        DWORD asked;
        DWORD expected;
    };
    // The length byte 0x88 stands for 8 bytes in its low seven bits. With the two bytes before the
    // data that makes 10: asking for 28 is cut to 10, and asking for 6 stays at 6.
    for (const Case c : {Case{10, 10}, Case{28, 10}, Case{6, 6}}) {
        // Each round sends its own request, so every read has a fresh reply to fetch.
        ASSERT_TRUE(driver_.SendCommand(display, request, sizeof request));
        std::vector<BYTE> reply(c.asked, 0xEE);
        DWORD length = c.asked;
        ASSERT_TRUE(driver_.ReadReply(display, reply.data(), &length));
        EXPECT_EQ(reply[1], 0x88);
        EXPECT_EQ(length, c.expected) << c.asked;
    }
    std::vector<BYTE> huge(4097);
    DWORD length = 4097;
    // A request for 4097 bytes is refused outright and not shortened.
    EXPECT_FALSE(driver_.ReadReply(display, huge.data(), &length));
}

TEST_F(AMDDriverTest, TheDdcTestMarksTheDisplayAndItsCacheRecord)
{
    CAMDDisplay* display = OneMonitor();
    // The index selects the cache record that receives the flag, so it has to be set before the
    // test of DDC support.
    display->SetDisplayIndex(1);
    ASSERT_TRUE(driver_.CheckDdcSupport(display));
    EXPECT_TRUE(display->IsDdcSupported());
    EXPECT_EQ(GetDisplayCache()->Record(1)[DisplayCache::kDdcFlag], 1);
}

TEST_F(AMDDriverTest, HardwareI2cWritesBehindTheDestinationAndReadsTheReply)
{
    CAMDDisplay* display = OneMonitor();
    const BYTE packet[] = {0x82, 0x01, 0xDF};
    ASSERT_TRUE(driver_.WriteHWI2C(display, packet, sizeof packet));
    const auto write = Calls("ADL_Display_WriteAndReadI2CLargePayload").back();
    // 0x6E is left out of the bytes sent but still enters the checksum.
    EXPECT_EQ(write.sent, (std::vector<unsigned char>{0x51, 0x82, 0x01, 0xDF, 0x6E ^ 0x51 ^ 0x82 ^ 0x01 ^ 0xDF}));
    EXPECT_EQ(write.option, 100) << "the record's write speed";
    TestClock().Advance(Platform::Milliseconds(60));
    std::array<BYTE, 11> reply{};
    ASSERT_TRUE(driver_.ReadHWI2C(display, reply.data(), static_cast<DWORD>(reply.size())));
    EXPECT_EQ(reply[0], 0x6E);
    EXPECT_EQ(reply[4], 0xDF);

    // Closing clears the handle in the process-wide table, and the next read must report the
    // missing library instead of calling into it.
    CloseAdl();
    Platform::DebugCapture capture;
    EXPECT_FALSE(driver_.ReadHWI2C(display, reply.data(), static_cast<DWORD>(reply.size())));
    EXPECT_TRUE(Logged(capture, "[CAti3Driver::ReadHWI2C] ATI2 ADL Library is not installed."));
}

TEST_F(AMDDriverTest, LoadingFollowsTheProcessKindAndReportsWhyTheLibraryIsMissing)
{
    Use(Machine({{1}}));
    Platform::SetWow64ProcessForTest(true);
    ASSERT_TRUE(driver_.LoadLib());
    // LoadAdl opens kernel32 first to learn the process kind, so the last entry of the load log is
    // the AMD library.
    EXPECT_EQ(Platform::ModuleLoadLog().back().requested, "atiadlxy.dll");
    driver_.UnloadLib();
    Platform::SetWow64ProcessForTest(false);
    ASSERT_TRUE(driver_.LoadLib());
    EXPECT_EQ(Platform::ModuleLoadLog().back().requested, "atiadlxx.dll");
    driver_.UnloadLib();

    Platform::SetModuleAbsentForTest("atiadlxx.dll", true);
    Platform::DebugCapture capture;
    EXPECT_FALSE(driver_.LoadLib());
    EXPECT_TRUE(Logged(capture, "Unable to load atiadlxx.dll! Reason: The specified module could not be found."));
    // Without a system text for the error, LoadAdl takes its second branch and logs the line
    // without a reason.
    Platform::SetSystemMessageForTest(ERROR_MOD_NOT_FOUND, std::nullopt);
    EXPECT_FALSE(driver_.LoadLib());
    const auto lines = capture.Lines();
    // The capture still holds the line of the first attempt, which has a reason, so the search
    // must find one line that names the library and has none.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("Unable to load atiadlxx.dll!") != std::string::npos && line.find("Reason") == std::string::npos;
    }));
}

TEST_F(AMDDriverTest, WithoutTheR1EntriesTheLibraryStillLoadsAndOnlyTheirOperationsFail)
{
    Use(Machine({{1}}));
    // The entry is made absent before LoadLib, because names are resolved into the table at that
    // moment.
    Platform::SetAdlEntryAbsentForTest("ADL_Display_RegammaR1_Get", true);
    ASSERT_TRUE(driver_.LoadLib());
    CAMDDisplay* display = Display(0x10001);
    std::vector<BYTE> ramp(1536, 0);
    EXPECT_FALSE(driver_.GetDisplayReGamma(display, ramp.data(), 1536));
    std::string message;
    // GetDriverVersion is used here to fetch the message left by the failed call; the text is
    // compared exactly, repeated word included.
    driver_.GetDriverVersion(&message);
    EXPECT_EQ(message, "[CAMDNODDCDriver::GetDisplayReGamma] ADL_Display_Regamma_R1_Get Failed Failed.  API is not available.\n");
    // The bytes run through 0 to 255 six times, so a read that returned zeros or shifted data
    // could not pass.
    for (std::size_t i = 0; i < ramp.size(); ++i) {
        ramp[i] = static_cast<BYTE>(i);
    }
    ASSERT_TRUE(driver_.SetRegammaRamp(display, ramp.data(), 1536));
    std::vector<BYTE> read(1536, 0);
    // This pair does not depend on the missing R1 entry, so the ramp must come back byte for byte.
    ASSERT_TRUE(driver_.GetRegammaRamp(display, read.data(), 1536));
    EXPECT_EQ(read, ramp);
}

TEST_F(AMDDriverTest, ExtendedAfterCloneAppliesAndCloneAfterCloneDoesNot)
{
    // One source with two monitors starts out cloned, which is what the first refusal below relies
    // on.
    Use(Machine({{2}}));
    ASSERT_TRUE(driver_.LoadLib());
    CAMDDisplay* display = Display(0x10001);
    ASSERT_NE(display, nullptr);
    EXPECT_FALSE(driver_.SetViewClone(display, std::string(1, '\x01'))) << "already cloned";
    // The mode is one byte in a string, 1 for clone and 0 for extended. Building it with a count
    // keeps the zero byte, where a plain literal would end at it.
    ASSERT_TRUE(driver_.SetViewClone(display, std::string(1, '\x00')));
    const auto set = Calls("ADL_Display_DisplayMapConfig_Set").back();
    ASSERT_EQ(set.maps.size(), 2u);
    EXPECT_EQ(set.maps[0].displayMapValue, ADL_DISPLAYMAP_SINGLE);
    EXPECT_EQ(set.maps[1].displayMapValue, ADL_DISPLAYMAP_SINGLE);
    // The two arrays point at each other: map 1 starts at target 1 and target 1 names map 1. Left
    // at 0, both maps would show the first monitor.
    EXPECT_EQ(set.maps[1].firstDisplayTargetArrayIndex, 1);
    EXPECT_EQ(set.targets[1].displayMapIndex, 1);

    // Extended now: the clone saved earlier comes back.
    ASSERT_TRUE(driver_.SetViewClone(display, std::string(1, '\x01')));
    EXPECT_EQ(Calls("ADL_Display_DisplayMapConfig_Set").back().maps[0].displayMapValue, ADL_DISPLAYMAP_CLONE);
    // A clone is one map that covers both targets, in contrast to the two single maps before.
    EXPECT_EQ(Calls("ADL_Display_DisplayMapConfig_Set").back().maps[0].numDisplayTarget, 2);
}

TEST_F(AMDDriverTest, GamutAnswersFollowTheLibrarysStatus)
{
    CAMDDisplay* display = OneMonitor();
    std::array<BYTE, 12> caps{};
    caps.fill(0xEE);
    ASSERT_TRUE(driver_.GetGamutCaps(display, caps.data(), 12));
    EXPECT_EQ(caps[0], 0);
    EXPECT_EQ(caps[4], 0x3);
    // The caps record takes 12 bytes, so a buffer one byte short is refused even though the
    // library would answer.
    EXPECT_FALSE(driver_.GetGamutCaps(display, caps.data(), 11));
    std::array<BYTE, 48> gamut{};
    // Offset 8 lies behind the reference and the first int of the gamut, so the 7 shows that the
    // body of the record makes the round trip.
    gamut[8] = 7;
    ASSERT_TRUE(driver_.SetDisplayGamut(display, gamut.data(), 48));
    std::array<BYTE, 48> read{};
    ASSERT_TRUE(driver_.GetDisplayGamut(display, read.data(), 48));
    // The record was sent with reference 0, yet 1 comes back, so this value is not an echo of the
    // caller's bytes.
    EXPECT_EQ(read[0], 1) << "reference 1";
    EXPECT_EQ(read[8], 7);

    for (const char* entry : {"ADL_Display_Gamut_Caps", "ADL_Display_Gamut_Set", "ADL_Display_Gamut_Get"}) {
        Platform::SetAdlEntryStatusForTest(entry, ADL_ERR);
    }
    EXPECT_FALSE(driver_.GetGamutCaps(display, caps.data(), 12));
    EXPECT_FALSE(driver_.SetDisplayGamut(display, gamut.data(), 48));
    EXPECT_FALSE(driver_.GetDisplayGamut(display, read.data(), 48));
}

TEST_F(AMDDriverTest, ColourControlsConvertToFloatsAndLeaveTheirMessage)
{
    CAMDDisplay* display = OneMonitor();
    struct ColorRecord {
        // The record is an int and five floats; ADL itself takes whole numbers, so 75.9 reaches it
        // as 75 and is converted back to 75.0.
        int type;
        float values[5];
    } record{2, {75.9f, 0, 0, 0, 0}};
    ASSERT_TRUE(driver_.SetDisplayColor(display, &record, sizeof record));
    ColorRecord read{2, {}};
    ASSERT_TRUE(driver_.GetDisplayColor(display, &read, sizeof read));
    EXPECT_EQ(read.values[0], 75.0f) << "the value is truncated";
    EXPECT_EQ(read.values[3], 100.0f);
    Platform::SetAdlEntryStatusForTest("ADL_Display_Color_Set", ADL_ERR_INVALID_PARAM);
    EXPECT_FALSE(driver_.SetDisplayColor(display, &record, sizeof record));
    std::string message;
    driver_.GetDriverVersion(&message);
    // ADL_ERR_INVALID_PARAM is -3, and the number in the message comes from the status the entry
    // returned.
    EXPECT_EQ(message, "[CAMDNODDCDriver::SetDisplayColor] ADL_Display_Color_Set Failed with ADL Error -3.\n");
    EXPECT_TRUE(driver_.is_saturation_supported(display));
}

TEST_F(AMDDriverTest, EachNameHasItsCapabilities)
{
    Use(Machine({{1}}));
    // The table is opened directly because these drivers are created by key and asked for their
    // record without LoadLib.
    ASSERT_TRUE(OpenAdl());
    struct Case {
        const char* key;
        const char* name;
        DWORD mask;
    };
    for (const Case& c : {Case{"amd", "ATI3 API", 0xFF9C62B}, Case{"amd_ddcci", "ATI3 DDC API", 0x3C11C62B},
                          Case{"amd_noddcci", "ATI3 NODDC API", 0xFE80020}}) {
        auto driver = CreateAmdDriver(c.key);
        ASSERT_NE(driver, nullptr);
        DriverInfoRecord info;
        ASSERT_TRUE(driver->GetDriverInfo(&info));
        EXPECT_STREQ(info.name, c.name);
        EXPECT_EQ(info.apiNumber, 11u);
        // The mask is what separates the three variants; the api number and the kind are the same
        // for all of them.
        EXPECT_EQ(info.capabilityMask, c.mask) << c.key;
        EXPECT_EQ(driver->GetDriverKind(), kKindAmd);
    }
}

} // namespace
} // namespace AmdTesting
