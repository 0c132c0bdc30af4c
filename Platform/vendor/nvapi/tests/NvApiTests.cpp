/*
 * Tests the simulated library through the public NvAPI calls, so that the client side, the module
 * loader and the entries are exercised together. The fixture builds a fresh machine and installs
 * the library but leaves initialising to each test, as one test checks the state before it.
 * Monitors sit on connectors 0 and 3, leaving a gap that shows whether output bits follow
 * connectors or mere list positions.
 */
#include "Platform/vendor/nvapi/NvApiLibrary.h"

#include "Platform/display/DdcCiBus.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

#include <vector>

namespace Platform {
namespace {

// One NVIDIA GPU with speaking monitors on connectors 0 and 3.
class NvApiTest : public Testing::PlatformTest {
protected:
    void SetUp() override
    {
        SimulatedMachine machine;
        auto& gpu = Simulators::AddAdapter(machine, Simulators::MakeAdapter("nv", "NVIDIA", 0x10DE, 0x25A2, 0));
        for (int n : {0, 3}) {
            auto monitor = Simulators::MakeMonitor("m" + std::to_string(n), "NVK", static_cast<std::uint16_t>(0x100 + n), "M");
            monitor.connector = n;
            // The I2C test needs monitors that answer on the DDC bus; its writes and its read
            // would otherwise have no partner.
            monitor.ddc = MakeSpeakingDdc("M");
            gpu.outputs.push_back(Simulators::MakeOutput(1 + n, RECT{0, 0, 1920, 1080}, monitor));
        }
        ASSERT_TRUE(SetCurrentMachine(machine));
        ResetDdcCiBus();
        // The library has to be registered before a test calls NvAPI_Initialize, which finds it
        // through the loader.
        InstallNvApiModule();
        TestClock().SetAutoAdvance(true);
    }

    // Works only after NvAPI_Initialize. A failed expectation does not stop the test, and the
    // handle returned is then null.
    NvPhysicalGpuHandle FirstGpu()
    {
        NvPhysicalGpuHandle handles[NVAPI_MAX_PHYSICAL_GPUS] = {};
        NvU32 count = 0;
        EXPECT_EQ(NvAPI_EnumPhysicalGPUs(handles, &count), NVAPI_OK);
        EXPECT_EQ(count, 1u);
        return handles[0];
    }

    // Builds a version 3 block that passes the checks as it stands; tests then spoil one field at
    // a time. It stores the pointers only, so the buffers must outlive the block.
    static NV_I2C_INFO Block(NvU32 mask, NvU8 address, NvU8* reg, NvU32 regSize, NvU8* data, NvU32 size)
    {
        NV_I2C_INFO info;
        info.version = NV_I2C_INFO_VER3;
        info.displayMask = mask;
        info.bIsDDCPort = 1;
        info.i2cDevAddress = address;
        info.pbI2cRegAddress = reg;
        info.regAddrSize = regSize;
        info.pbData = data;
        info.cbSize = size;
        info.i2cSpeed = NVAPI_I2C_SPEED_DEPRECATED;
        info.i2cSpeedKhz = NVAPI_I2C_SPEED_100KHZ;
        return info;
    }
};

TEST_F(NvApiTest, WithoutTheLibraryOrBeforeInitialiseNothingAnswers)
{
    NvU32 count = 0;
    NvPhysicalGpuHandle handles[NVAPI_MAX_PHYSICAL_GPUS] = {};
    EXPECT_EQ(NvAPI_EnumPhysicalGPUs(handles, &count), NVAPI_API_NOT_INITIALIZED);
    // Hides the module from the loader without unregistering it, so clearing the knob is enough to
    // make initialising work.
    SetModuleAbsentForTest("nvapi64.dll", true);
    EXPECT_EQ(NvAPI_Initialize(), NVAPI_LIBRARY_NOT_FOUND);
    SetModuleAbsentForTest("nvapi64.dll", false);
    EXPECT_EQ(NvAPI_Initialize(), NVAPI_OK);
    EXPECT_EQ(NvAPI_Unload(), NVAPI_OK);
    // Unloading brings back the same answer as before the first initialise.
    EXPECT_EQ(NvAPI_EnumPhysicalGPUs(handles, &count), NVAPI_API_NOT_INITIALIZED);
}

TEST_F(NvApiTest, EdidIsFoundOnTheMonitorsConnectorBitsOnly)
{
    ASSERT_EQ(NvAPI_Initialize(), NVAPI_OK);
    const auto gpu = FirstGpu();
    // Walks all 32 output bits, so a monitor answering on a wrong bit is caught as well as a
    // missing one.
    for (NvU32 n = 0; n < 32; ++n) {
        NV_EDID edid;
        edid.version = NV_EDID_VER3;
        const bool connected = n == 0 || n == 3;
        ASSERT_EQ(NvAPI_GPU_GetEDID(gpu, 1u << n, &edid), connected ? NVAPI_OK : NVAPI_DATA_NOT_FOUND) << n;
        if (connected) {
            // The EDID stores the product code low byte first at bytes 10 and 11, so code 0x103
            // puts 0x03 here.
            EXPECT_EQ(edid.EDID_Data[10], 0x00 + n) << "product code low byte";
            EXPECT_EQ(edid.sizeofEDID, 128u);
        }
    }
    NV_EDID old;
    old.version = 0x10108;
    EXPECT_EQ(NvAPI_GPU_GetEDID(gpu, 1, &old), NVAPI_INCOMPATIBLE_STRUCT_VERSION);
}

TEST_F(NvApiTest, I2cReachesTheMonitorsDdcBusAndIsLogged)
{
    ASSERT_EQ(NvAPI_Initialize(), NVAPI_OK);
    const auto gpu = FirstGpu();
    NvU8 reg = 0x51;
    NvU8 payload[] = {0x82, 0x01, 0xDF, 0};
    // The seed covers the device address and the register byte 0x51, which travel outside the
    // payload. With the XOR rule of DDC/CI, 0x3F ^ 0x82 ^ 0x01 ^ 0xDF gives 0x63.
    payload[3] = DdcChecksum(0x6E ^ 0x51, std::span<const BYTE>(payload, 3));
    auto write = Block(1u << 3, 0x6E, &reg, 1, payload, 4);
    ASSERT_EQ(NvAPI_I2CWrite(gpu, &write), NVAPI_OK);
    // DDC/CI wants a pause between a request and reading its reply; the test clock supplies it
    // without real waiting.
    TestClock().Advance(Milliseconds(100));
    NvU8 reply[12] = {};
    NvU8 none = 0;
    // 0x6F is the read form of address 0x6E. The register size is 0, so the pointer to none is
    // never followed.
    auto read = Block(1u << 3, 0x6F, &none, 0, reply, sizeof reply);
    ASSERT_EQ(NvAPI_I2CRead(gpu, &read), NVAPI_OK);
    EXPECT_EQ(reply[0], 0x6E);
    // 0x88 is the length byte: 0x80 plus 8 bytes of content. Byte 4 of the reply repeats the
    // feature code asked for, 0xDF.
    EXPECT_EQ(reply[1], 0x88);
    EXPECT_EQ(reply[4], 0xDF);

    const auto log = NvApiCallLog();
    // The write is second from the end because the read was logged after it; another entry call in
    // between would shift this index.
    const auto& sent = log[log.size() - 2];
    EXPECT_EQ(sent.entry, "I2CWrite");
    EXPECT_EQ(sent.registerBytes, std::vector<NvU8>{0x51});
    EXPECT_EQ(sent.data, std::vector<NvU8>(payload, payload + 4));
    EXPECT_EQ(sent.speedCode, NVAPI_I2C_SPEED_100KHZ);

    auto v3WithSpeed = Block(1u << 3, 0x6E, &reg, 1, payload, 4);
    v3WithSpeed.i2cSpeed = 27;
    EXPECT_EQ(NvAPI_I2CWrite(gpu, &v3WithSpeed), NVAPI_INVALID_ARGUMENT);
    // Connector 1 has no monitor, so a well-formed block still fails.
    auto noMonitor = Block(1u << 1, 0x6E, &reg, 1, payload, 4);
    EXPECT_EQ(NvAPI_I2CWrite(gpu, &noMonitor), NVAPI_INVALID_ARGUMENT);
    auto v1 = Block(1u << 0, 0x6E, &reg, 1, payload, 4);
    v1.version = NV_I2C_INFO_VER1;
    // The same kind of speed value that version 3 refuses is accepted in a version 1 block.
    v1.i2cSpeed = 28;
    EXPECT_EQ(NvAPI_I2CWrite(gpu, &v1), NVAPI_OK);
}

TEST_F(NvApiTest, EntriesCanBeAbsentOrFail)
{
    ASSERT_EQ(NvAPI_Initialize(), NVAPI_OK);
    const auto gpu = FirstGpu();
    NvU32 displayId = 0;
    SetNvApiEntryAbsentForTest(NvApiId::SYS_GetDisplayIdFromGpuAndOutputId, true);
    // An absent entry shows up as not implemented, unlike a forced status, which comes through
    // unchanged in the next step.
    EXPECT_EQ(NvAPI_SYS_GetDisplayIdFromGpuAndOutputId(gpu, 1, &displayId), NVAPI_NO_IMPLEMENTATION);
    SetNvApiEntryAbsentForTest(NvApiId::SYS_GetDisplayIdFromGpuAndOutputId, false);
    SetNvApiEntryStatusForTest(NvApiId::SYS_GetDisplayIdFromGpuAndOutputId, NVAPI_ERROR);
    EXPECT_EQ(NvAPI_SYS_GetDisplayIdFromGpuAndOutputId(gpu, 1, &displayId), NVAPI_ERROR);
    SetNvApiEntryStatusForTest(NvApiId::SYS_GetDisplayIdFromGpuAndOutputId, NVAPI_OK);
    EXPECT_EQ(NvAPI_SYS_GetDisplayIdFromGpuAndOutputId(gpu, 1u << 3, &displayId), NVAPI_OK);
    EXPECT_EQ(displayId, NvApiDisplayId(0, 3));
}

TEST_F(NvApiTest, DisplayConfigGivesOnePathPerSourceWithItsMonitorsAsTargets)
{
    ASSERT_TRUE(UpdateCurrentMachine([](SimulatedMachine& m) {
        auto& outputs = m.adapters[0].outputs;
        // Puts both monitors on one output, making one desktop source with two targets. The copy
        // must come before pop_back destroys the original. Each monitor carries its own connector
        // number, so the ids still end in 0 and 3.
        outputs[0].monitors.push_back(outputs[1].monitors[0]);
        outputs.pop_back();
    }));
    ASSERT_EQ(NvAPI_Initialize(), NVAPI_OK);
    NvU32 count = 0;
    ASSERT_EQ(NvAPI_DISP_GetDisplayConfig(&count, nullptr), NVAPI_OK);
    ASSERT_EQ(count, 1u);
    NV_DISPLAYCONFIG_PATH_INFO path;
    path.version = NV_DISPLAYCONFIG_PATH_INFO_VER2;
    // count is 1 from the first call and now serves as the room available in the path array.
    ASSERT_EQ(NvAPI_DISP_GetDisplayConfig(&count, &path), NVAPI_OK);
    ASSERT_EQ(path.targetInfoCount, 2u);
    NV_DISPLAYCONFIG_PATH_TARGET_INFO targets[2];
    NV_DISPLAYCONFIG_PATH_ADVANCED_TARGET_INFO details[2];
    for (int t = 0; t < 2; ++t) {
        details[t].version = NV_DISPLAYCONFIG_PATH_ADVANCED_TARGET_INFO_VER1;
        targets[t].details = &details[t];
    }
    path.targetInfo = targets;
    // targetInfoCount still holds the 2 from the previous call, which matches the size of the
    // targets array.
    ASSERT_EQ(NvAPI_DISP_GetDisplayConfig(&count, &path), NVAPI_OK);
    EXPECT_EQ(targets[0].displayId, NvApiDisplayId(0, 0));
    EXPECT_EQ(targets[1].displayId, NvApiDisplayId(0, 3));
}

} // namespace
} // namespace Platform
