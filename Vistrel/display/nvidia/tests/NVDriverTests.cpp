/*
 * Tests CNVDriver over the simulated NVAPI: display ids, EDID reading, DDC/CI sends and replies,
 * display masks, clone detection, colour writes and the capabilities of each driver name. A
 * typical test describes a machine, loads the driver, fetches a display from system_ by its key,
 * and reads the log of NVAPI calls to see what was sent. The machine has to be in place before
 * LoadLib, and tests that later change an EDID or replace the machine call EnumerateDisplays
 * again.
 */
#include "Vistrel/display/nvidia/tests/NvidiaTestMachine.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/core/Environment.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/modules/ModuleLoader.h"
#include "Vistrel/display/DisplayCacheLayout.h"
#include "Vistrel/display/nvidia/NVDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace NvidiaTesting {
namespace {

class NVDriverTest : public NvidiaDriverTest {
protected:
    // API kind in the upper 32 bits, display id in the lower 32.
    static constexpr DisplayKey Key(DWORD id) { return (static_cast<DisplayKey>(kKindNvidia) << 32) | id; }

    // Null when the id is unknown or belongs to a display of another class, so tests can assert on
    // the result.
    CNVDisplay* Display(DWORD id) { return dynamic_cast<CNVDisplay*>(system_->FindDisplay(Key(id))); }

    // Loads the driver over a GPU with one speaking monitor on connector 0.
    CNVDisplay* OneMonitor()
    {
        Machine({{0}});
        EXPECT_TRUE(driver_.LoadLib());
        return Display(0x10001);
    }

    CNVDriver driver_;
};

TEST_F(NVDriverTest, DisplayIdsCountOutputsPerGpuAndGpusInOrder)
{
    // The high word of an id counts outputs within one GPU and the low word counts GPUs. Connector
    // 3 is the second output of GPU 1, which gives id 0x00020001 and output id 1 << 3 = 8.
    // Connector 5 starts again at output 1 on GPU 2, which gives 0x00010002.
    Machine({{0, 3}, {5}});
    ASSERT_TRUE(driver_.LoadLib());
    struct Expected {
        DWORD id;
        DWORD number;
        NvU32 outputId;
    };
    for (const Expected& e : {Expected{0x00010001, 1, 1u << 0}, Expected{0x00020001, 2, 1u << 3}, Expected{0x00010002, 1, 1u << 5}}) {
        CNVDisplay* display = Display(e.id);
        ASSERT_NE(display, nullptr) << std::hex << e.id;
        EXPECT_EQ(display->GetDisplayId(), e.id);
        EXPECT_EQ(display->GetDisplayNumber(), e.number);
        EXPECT_EQ(display->Record().outputId, e.outputId);
        EXPECT_EQ(display->GetApiType(), kKindNvidia);
        EXPECT_EQ(display->GetDriver(), static_cast<CDriver*>(static_cast<CNVEnumDriver*>(&driver_)));
    }
    EXPECT_EQ(system_->DisplayMapSize(), 3u);
    EXPECT_EQ(Display(0x10001)->DeviceName(), "\\\\.\\DISPLAY1\\Monitor0");
    CardInfo card;
    EXPECT_TRUE(driver_.GetCardInfo(7, &card));
    EXPECT_EQ(card.GpuCount, 2u);
    EXPECT_EQ(card.PciID, 0x10DEu);
}

TEST_F(NVDriverTest, WithoutTheLibraryLoadingFails)
{
    Machine({{0}});
    Platform::SetModuleAbsentForTest("nvapi64.dll", true);
    EXPECT_FALSE(driver_.LoadLib());
    // A failed load must not leave displays behind in the map.
    EXPECT_EQ(system_->DisplayMapSize(), 0u);
}

TEST_F(NVDriverTest, AnEdidWithADamagedSecondByteIsMendedAndAnyOtherStartRefused)
{
    Machine({{0}});
    ASSERT_TRUE(Platform::UpdateCurrentMachine([](Platform::SimulatedMachine& m) {
        auto& edid = m.adapters[0].outputs[0].monitors[0].edid;
        // An EDID starts with 00 FF FF FF FF FF FF 00. Here only the second byte is wrong, which
        // the driver is expected to restore to FF.
        edid[1] = 0x00;
    }));
    ASSERT_TRUE(driver_.LoadLib());
    std::array<BYTE, 256> edid{};
    DWORD size = 300;
    ASSERT_TRUE(driver_.GetEdidData(Display(0x10001), edid.data(), &size));
    EXPECT_EQ(size, 256u);
    EXPECT_EQ(edid[0], 0x00);
    EXPECT_EQ(edid[1], 0xFF);
    EXPECT_EQ(edid[7], 0x00);

    ASSERT_TRUE(Platform::UpdateCurrentMachine([](Platform::SimulatedMachine& m) {
        auto& edid = m.adapters[0].outputs[0].monitors[0].edid;
        // A wrong first byte is not mended. The EDID is then refused, but the output keeps its
        // place among the displays.
        edid[0] = 0xFF;
    }));
    ASSERT_TRUE(driver_.EnumerateDisplays());
    CNVDisplay* refused = Display(0x10001);
    ASSERT_NE(refused, nullptr) << "a connected output still gets a display";
    size = 128;
    EXPECT_FALSE(driver_.GetEdidData(refused, edid.data(), &size));
    EXPECT_EQ(refused->DeviceName(), "") << "no monitor matches a zero EDID";
}

TEST_F(NVDriverTest, SendDropsTheAddressesAndWritesPayloadAndChecksumAfterRegister51)
{
    CNVDisplay* display = OneMonitor();
    ASSERT_NE(display, nullptr);
    // Both packets carry the same message, once with the 0x6E and 0x51 address bytes in front and
    // once without, and both must lead to the same write.
    for (const std::vector<BYTE>& packet : {std::vector<BYTE>{0x6E, 0x51, 0x82, 0x01, 0xDF}, std::vector<BYTE>{0x82, 0x01, 0xDF}}) {
        ASSERT_TRUE(driver_.SendCommand(display, packet.data(), static_cast<DWORD>(packet.size())));
        const auto write = Calls("I2CWrite").back();
        EXPECT_EQ(write.address, 0x6E);
        EXPECT_EQ(write.registerBytes, std::vector<NvU8>{0x51});
        // The checksum is the XOR of both addresses and the payload. The addresses give 0x6E ^
        // 0x51 = 0x3F, and with 0x82, 0x01 and 0xDF the result is 0x63.
        EXPECT_EQ(write.data, (std::vector<NvU8>{0x82, 0x01, 0xDF, static_cast<NvU8>(0x3F ^ 0x82 ^ 0x01 ^ 0xDF)}));
        EXPECT_EQ(write.version, NV_I2C_INFO_VER3);
        EXPECT_EQ(write.speed, NVAPI_I2C_SPEED_DEPRECATED);
        EXPECT_EQ(write.speedCode, NVAPI_I2C_SPEED_100KHZ);
        EXPECT_EQ(write.outputId, 1u);
    }
    // The limit applies to what goes on the bus: 1024 bytes plus a checksum make 1025. Without an
    // added checksum it takes 1025 bytes from the caller to be refused.
    const std::vector<BYTE> tooLong(1024, 0x01);
    EXPECT_FALSE(driver_.SendCommand(display, tooLong.data(), 1024)) << "with its checksum it passes 1024 bytes";
    EXPECT_FALSE(driver_.SendCommandNoCrc(display, tooLong.data(), 1025));
}

TEST_F(NVDriverTest, AReplyIsCutAtItsLengthByteAndNeverPastWhatWasAsked)
{
    CNVDisplay* display = OneMonitor();
    const BYTE request[] = {0x51, 0x82, 0x01, 0xDF};
    ASSERT_TRUE(driver_.SendCommand(display, request, sizeof request));
    // A DDC/CI monitor needs time to prepare its answer, so the test clock is moved on between
    // request and read.
    TestClock().Advance(Platform::Milliseconds(60));
    std::array<BYTE, 28> reply{};
    DWORD length = 28;
    ASSERT_TRUE(driver_.ReadReply(display, reply.data(), &length));
    // The length byte has its top bit set and the count in the low seven bits, so 0x88 means 8
    // bytes. With the source address, the length byte itself and the checksum, the reply takes 8 +
    // 3 = 11 bytes, and the rest of the buffer must stay zero.
    EXPECT_EQ(reply[1], 0x88);
    EXPECT_EQ(length, 11u) << "8 bytes, the length byte's own, address and length";
    EXPECT_TRUE(std::all_of(reply.begin() + 11, reply.end(), [](BYTE b) { return b == 0; }));

    // A monitor that claims 127 bytes in a 28-byte read.
    ASSERT_TRUE(Platform::UpdateCurrentMachine([](Platform::SimulatedMachine& m) {
        m.adapters[0].outputs[0].monitors[0].ddc.capabilities = std::string(200, 'x');
    }));
    const BYTE capabilities[] = {0x51, 0x83, 0xF3, 0x00, 0x00};
    ASSERT_TRUE(driver_.SendCommand(display, capabilities, sizeof capabilities));
    TestClock().Advance(Platform::Milliseconds(60));
    std::array<BYTE, 6> small{};
    length = static_cast<DWORD>(small.size());
    // The monitor's claimed length exceeds the six bytes asked for, so the caller's length must
    // win.
    ASSERT_TRUE(driver_.ReadReply(display, small.data(), &length));
    EXPECT_EQ(length, 6u);
    std::vector<BYTE> huge(1025);
    length = 1025;
    EXPECT_FALSE(driver_.ReadReply(display, huge.data(), &length));
}

TEST_F(NVDriverTest, TheDdcTestMarksTheDisplayAndItsCacheRecord)
{
    CNVDisplay* display = OneMonitor();
    // The index selects the cache record that the DDC test marks, so it has to be set before the
    // check.
    display->SetDisplayIndex(2);
    ASSERT_TRUE(driver_.CheckDdcSupport(display));
    EXPECT_TRUE(display->IsDdcSupported());
    EXPECT_EQ(GetDisplayCache()->Record(2)[DisplayCache::kDdcFlag], 1);
    EXPECT_EQ(display->Record().versionOneRoad, 0u);
}

TEST_F(NVDriverTest, WhenVersionThreeFailsTheDdcTestTriesTheVersionOneRoad)
{
    CNVDisplay* display = OneMonitor();
    // The forced status applies to every I2CWrite, so both roads fail and each one's tries can be
    // counted: 3 + 6 = 9.
    Platform::SetNvApiEntryStatusForTest(NvApiId::I2CWrite, NVAPI_ERROR);
    EXPECT_FALSE(driver_.CheckDdcSupport(display));
    EXPECT_EQ(Calls("I2CWrite").size(), 9u) << "3 tries, then 6 on the version-1 road";
    EXPECT_EQ(display->Record().versionOneRoad, 1u);
    Platform::SetNvApiEntryStatusForTest(NvApiId::I2CWrite, NVAPI_OK);
    // The version-1 flag was left set by the failed check, and the check that now succeeds must
    // end on a version-1 write.
    ASSERT_TRUE(driver_.CheckDdcSupport(display));
    const auto write = Calls("I2CWrite").back();
    EXPECT_EQ(write.version, NV_I2C_INFO_VER1);
    EXPECT_EQ(write.speed, 28u);
}

TEST_F(NVDriverTest, SendWithoutChecksumUsesTheDisplayMaskOnlyWhenEnabled)
{
    Machine({{0, 2}});
    ASSERT_TRUE(driver_.LoadLib());
    CNVDisplay* display = Display(0x10001);
    // A complete packet with both addresses and its checksum. The first byte becomes the bus
    // address, and the rest, 0x51 included, goes out as data with no register byte.
    const BYTE packet[] = {0x6E, 0x51, 0x82, 0x01, 0xDF, 0x3F ^ 0x82 ^ 0x01 ^ 0xDF};
    ASSERT_TRUE(driver_.SendCommandNoCrc(display, packet, sizeof packet));
    auto write = Calls("I2CWrite").back();
    EXPECT_EQ(write.address, 0x6E);
    EXPECT_TRUE(write.registerBytes.empty());
    EXPECT_EQ(write.data, std::vector<NvU8>(packet + 1, packet + sizeof packet));
    EXPECT_EQ(write.outputId, 1u);

    // A mask can be stored while masks are off, but the write then still uses the display's own
    // output id. Once masks are enabled, the stored 1 << 2 takes its place.
    ASSERT_TRUE(driver_.SetDisplayMask(display, 1u << 2));
    ASSERT_TRUE(driver_.SendCommandNoCrc(display, packet, sizeof packet));
    EXPECT_EQ(Calls("I2CWrite").back().outputId, 1u) << "masks are off";
    driver_.EnableDisplayMask(TRUE);
    ASSERT_TRUE(driver_.SendCommandNoCrc(display, packet, sizeof packet));
    EXPECT_EQ(Calls("I2CWrite").back().outputId, 1u << 2);
    NvU32 mask = 0;
    EXPECT_TRUE(driver_.GetDisplayMask(display, &mask, sizeof mask));
    EXPECT_EQ(mask, 1u << 2);
}

TEST_F(NVDriverTest, ViewCloneTellsASharedPathFromASingleOne)
{
    // Two connectors are asked for only to get two different monitors. The second monitor is then
    // moved to the first output and its old output removed, which leaves one output shared by two
    // monitors.
    Machine({{0, 1}});
    ASSERT_TRUE(Platform::UpdateCurrentMachine([](Platform::SimulatedMachine& m) {
        auto& outputs = m.adapters[0].outputs;
        outputs[0].monitors.push_back(outputs[1].monitors[0]);
        outputs.pop_back();
    }));
    ASSERT_TRUE(driver_.LoadLib());
    testing::internal::CaptureStdout();
    EXPECT_TRUE(driver_.GetViewClone(Display(0x10001), nullptr));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Monitors in Clone MODE\n"), std::string::npos);

    Machine({{0}});
    // The driver is already loaded, so a new enumeration is enough to pick up the replaced
    // machine.
    ASSERT_TRUE(driver_.EnumerateDisplays());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(driver_.GetViewClone(Display(0x10001), nullptr));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Single MODE\n"), std::string::npos);
}

TEST_F(NVDriverTest, ColourPipelineGoesToTheDisplaysNvapiIdWithBothTablesInOneBlock)
{
    CNVDisplay* display = OneMonitor();
    std::array<float, 12> matrix{};
    ASSERT_TRUE(display->SetGamut(matrix));
    const auto written = Platform::NvApiLastColorPipeline(Platform::NvApiDisplayId(0, 0));
    ASSERT_TRUE(written.set);
    ASSERT_EQ(written.data.size(), 2 * kNvColorTableSize);
    float first = 0;
    std::memcpy(&first, written.record.data() + kNvColorMatrixOffset, sizeof first);
    EXPECT_EQ(first, 1.0f) << "a zero matrix goes as the identity";
    float lastRegamma = 0;
    // The last float of the block is the third channel of the regamma table's final entry, where
    // the curve reaches full output.
    std::memcpy(&lastRegamma, written.data.data() + written.data.size() - sizeof(float), sizeof lastRegamma);
    EXPECT_FLOAT_EQ(lastRegamma, 1.0f);
    std::array<float, 12> read{};
    ASSERT_TRUE(display->GetGamut(&read));
    EXPECT_EQ(read[0], 1.0f);

    Platform::SetNvApiEntryStatusForTest(NvApiId::ColorPipelineSet, NVAPI_ERROR);
    EXPECT_FALSE(display->SetGammaRamp());
    NV_COLOR_PIPELINE noData;
    EXPECT_FALSE(driver_.SetDisplayGamutEx(display, &noData, sizeof noData));
}

TEST_F(NVDriverTest, GpuOrdinalsOutsideOneTo64NeverReachNvapi)
{
    CNVDisplay* display = OneMonitor();
    EnableSdkLog();
    Platform::DebugCapture capture;
    // One buffer of 12288 / 4 = 3072 floats can serve as both tables, since SetDisplayGamutNv only
    // reads them.
    std::vector<float> table(kNvColorTableSize / sizeof(float));
    NV_COLOR_PIPELINE record;
    record.firstTable = table.data();
    record.secondTable = table.data();
    for (NvU32 ordinal : {65u, 0u, 64u}) {
        NvDisplayRecord changed = display->Record();
        changed.displayId = 0x10000 + ordinal;
        display->SetVendorRecord(&changed, sizeof changed);
        const auto before = Calls("SYS_GetDisplayIdFromGpuAndOutputId").size();
        EXPECT_FALSE(driver_.SetDisplayGamutNv(display, &record, sizeof record));
        const bool reached = Calls("SYS_GetDisplayIdFromGpuAndOutputId").size() > before;
        // 64 is the highest number let through to the display id lookup. Its call still ends in
        // FALSE, so the call log is what tells it apart from 0 and 65.
        EXPECT_EQ(reached, ordinal == 64) << ordinal;
    }
    // The trace shows the number less one in hexadecimal: 65 becomes 40, and 0 wraps round to
    // ffffffff.
    EXPECT_TRUE(Logged(capture, "invalid gpu 40 10041"));
    EXPECT_TRUE(Logged(capture, "invalid gpu ffffffff 10000"));
    Platform::SetEnvironmentVariableForTest("PRINTD", std::nullopt);
}

TEST_F(NVDriverTest, OtherDisplaysAreNotAccepted)
{
    Machine({{0}});
    ASSERT_TRUE(driver_.LoadLib());
    // A GDI display is a CDisplay as well, so the compiler accepts it and the driver itself has to
    // turn it away.
    CGdiApiDisplay other;
    BYTE buffer[256] = {};
    DWORD size = sizeof buffer;
    EXPECT_FALSE(driver_.GetEdidData(&other, buffer, &size));
    EXPECT_FALSE(driver_.SendCommand(&other, buffer, 4));
    EXPECT_FALSE(driver_.GetData(&other, buffer, 11));
    EXPECT_FALSE(driver_.SetDisplayString(&other, "x"));
}

TEST_F(NVDriverTest, EachNameHasItsCapabilities)
{
    struct Case {
        const char* key;
        const char* name;
        DWORD mask;
    };
    // The full driver's mask is the union of the two narrower ones: 0xE80020 | 0xC62B = 0xE8C62B,
    // with bit 0x20 present in both.
    for (const Case& c : {Case{"nvidia", "NV3 API", 0xE8C62B}, Case{"nvidia_ddcci", "NV3 DDC API", 0xC62B},
                          Case{"nvidia_noddcci", "NV3 NODDC API", 0xE80020}}) {
        auto driver = CreateNvidiaDriver(c.key);
        ASSERT_NE(driver, nullptr);
        DriverInfoRecord info;
        ASSERT_TRUE(driver->GetDriverInfo(&info));
        EXPECT_STREQ(info.name, c.name);
        EXPECT_EQ(info.apiNumber, 10u);
        EXPECT_EQ(info.capabilityMask, c.mask) << c.key;
        EXPECT_EQ(driver->GetDriverKind(), kKindNvidia);
    }
    // An unknown key gives a null pointer, so callers have to check the result.
    EXPECT_EQ(CreateNvidiaDriver("amd"), nullptr);
}

} // namespace
} // namespace NvidiaTesting
