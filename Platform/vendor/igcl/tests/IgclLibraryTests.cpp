/*
 * Exercises the simulated control library the way a client does, by looking up its entries by name
 * and calling them through typed pointers. The fixture builds a machine, loads the library and
 * walks from the API handle to the device and then to its outputs, since each call needs the
 * handle the one before returned. The tests then use those shared handles to check queries,
 * monitor bus access, colour tables, descriptors and version checks. Logs and knobs of the
 * simulation let them see what was recorded and force results.
 */
#include "Platform/vendor/igcl/IgclLibrary.h"

#include "Platform/display/DdcCiBus.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

namespace Platform::Igcl {
namespace {

// The cast checks nothing, so the function type must be the one that belongs to the entry named.
template <class Fn>
Fn Entry(HMODULE module, const char* name)
{
    return reinterpret_cast<Fn>(GetProcAddress(module, name));
}

// One Intel adapter with two outputs, the first with a monitor that answers DDC and the second
// with none, beside an adapter of another vendor. A fatal failure in SetUp keeps the test body
// from running with null handles.
class IgclLibraryTest : public Testing::PlatformTest {
protected:
    void SetUp() override
    {
        SimulatedMachine machine;
        auto& intel = Simulators::AddAdapter(machine, Simulators::MakeAdapter("i", "Intel", 0x8086, 0x9A49, 0));
        auto monitor = Simulators::MakeMonitor("m", "NVK", 0x1111, "M");
        monitor.ddc = MakeSpeakingDdc("M");
        monitor.ddc.readMs = 0;
        intel.outputs = {Simulators::MakeOutput(1, RECT{0, 0, 10, 10}, monitor), Simulators::MakeOutput(2, RECT{}, std::nullopt)};
        // Each pair is a block's type and its samples per channel: the first is read back below as
        // a 1D LUT of 4 samples.
        intel.outputs[0].colorPipeline = {{1, 4}, {3, 0}};
        Simulators::AddAdapter(machine, Simulators::MakeAdapter("n", "Other", 0x10DE, 0x2504, 0))
            .outputs.push_back(Simulators::MakeOutput(3, RECT{}, Simulators::MakeMonitor("x", "XXX", 2, "X")));
        ASSERT_TRUE(SetCurrentMachine(machine));
        InstallIgclLibrary();
        module_ = LoadLibrary("ControlLib.dll", LoadScope::SystemFolder);
        ASSERT_NE(module_, nullptr);
        InitArgs args;
        ASSERT_EQ(Entry<InitFn>(module_, "ctlInit")(&args, &api_), kSuccess);
        // The count goes in as the room in the array and comes back as the number of entries,
        // hence 1 here and 2 for the outputs.
        std::uint32_t count = 1;
        ASSERT_EQ(Entry<EnumerateDevicesFn>(module_, "ctlEnumerateDevices")(api_, &count, &device_), kSuccess);
        count = 2;
        ASSERT_EQ(Entry<EnumerateDisplayOutputsFn>(module_, "ctlEnumerateDisplayOutputs")(device_, &count, outputs_), kSuccess);
        ASSERT_EQ(count, 2u);
    }

    HMODULE module_ = nullptr;
    ApiHandle api_ = nullptr;
    DeviceHandle device_ = nullptr;
    OutputHandle outputs_[2] = {};
};

TEST_F(IgclLibraryTest, OnlyIntelAdaptersAreListedAndAnOutputsFlagsFollowItsMonitor)
{
    // A null array asks for the number only. It is 1 although the machine has two adapters.
    std::uint32_t count = 0;
    ASSERT_EQ(Entry<EnumerateDevicesFn>(module_, "ctlEnumerateDevices")(api_, &count, nullptr), kSuccess);
    EXPECT_EQ(count, 1u);
    const auto properties = Entry<GetDisplayPropertiesFn>(module_, "ctlGetDisplayProperties");
    DisplayProperties first, second;
    ASSERT_EQ(properties(outputs_[0], &first), kSuccess);
    ASSERT_EQ(properties(outputs_[1], &second), kSuccess);
    EXPECT_EQ(first.DisplayConfigFlags, kDisplayActive | kDisplayAttached);
    EXPECT_EQ(second.DisplayConfigFlags, 0u);
    DisplayProperties wrongSize;
    // The entry compares Size with what it expects and refuses a mismatch. The successful call
    // just before was for the other output, so the name in the log shows that the refused call was
    // recorded as well.
    wrongSize.Size = 100;
    EXPECT_NE(properties(outputs_[0], &wrongSize), kSuccess);
    EXPECT_EQ(IgclCallLog().back().output, "\\\\.\\DISPLAY1");
}

TEST_F(IgclLibraryTest, AnI2CWriteAndReadReachTheMonitorsBus)
{
    const auto i2c = Entry<I2CAccessFn>(module_, "ctlI2CAccess");
    I2CAccess write;
    write.OpType = kOperationWrite;
    write.Address = 0x6E;
    write.Offset = 0x51;
    // A DDC/CI request for VCP feature 0x10: 0x82 is 0x80 plus a length of 2, and 0x01 is the
    // opcode. The last byte is the checksum, the XOR of both addresses (0x6E ^ 0x51 = 0x3F) and
    // the bytes before it, here 0xAC.
    const BYTE payload[] = {0x82, 0x01, 0x10, 0x3F ^ 0x82 ^ 0x01 ^ 0x10};
    std::copy(std::begin(payload), std::end(payload), write.Data);
    write.DataSize = sizeof payload;
    ASSERT_EQ(i2c(outputs_[0], &write), kSuccess);
    I2CAccess read;
    read.OpType = kOperationRead;
    // A feature reply is 11 bytes: the source address, the length byte, 8 bytes of content and the
    // checksum. Hence 0x88 at index 1 and the feature code echoed at index 4.
    read.DataSize = 11;
    ASSERT_EQ(i2c(outputs_[0], &read), kSuccess);
    EXPECT_EQ(read.Data[1], 0x88);
    EXPECT_EQ(read.Data[4], 0x10);
    EXPECT_EQ(read.DataSize, 11u);
    // The knob changes the size a read reports, so 999 comes back though 11 were asked for. The
    // request is written again because a reply answers one request.
    SetIgclI2CReadSizeForTest(999);
    ASSERT_EQ(i2c(outputs_[0], &write), kSuccess);
    ASSERT_EQ(i2c(outputs_[0], &read), kSuccess);
    EXPECT_EQ(read.DataSize, 999u);
    write.DataSize = 129;
    EXPECT_NE(i2c(outputs_[0], &write), kSuccess);
}

TEST_F(IgclLibraryTest, ASetIsRecordedAndReadBackAsTheCurrentTable)
{
    const auto get = Entry<PixelTransformationGetConfigFn>(module_, "ctlPixelTransformationGetConfig");
    const auto set = Entry<PixelTransformationSetConfigFn>(module_, "ctlPixelTransformationSetConfig");
    // Two calls: without an array the entry gives the number of blocks, and with one it describes
    // each block. The assertion on NumBlocks keeps the second call within the array of two.
    PipeGetConfig caps;
    ASSERT_EQ(get(outputs_[0], &caps), kSuccess);
    ASSERT_EQ(caps.NumBlocks, 2u);
    PixelBlock blocks[2];
    caps.pBlockConfigs = blocks;
    ASSERT_EQ(get(outputs_[0], &caps), kSuccess);
    EXPECT_EQ(blocks[0].BlockType, kBlockTypeOneDLut);
    EXPECT_EQ(blocks[0].Config.OneDLut.NumSamplesPerChannel, 4u);
    EXPECT_EQ(blocks[1].BlockId, 2u);

    double values[12] = {0, .1, .2, .3, 0, .2, .4, .6, 0, .3, .6, .9};
    // Copying the block from the query keeps its id, type and sample count, which a set has to
    // match.
    PixelBlock lut = blocks[0];
    lut.Config.OneDLut.pSampleValues = values;
    PipeSetConfig config;
    config.NumBlocks = 1;
    config.pBlockConfigs = &lut;
    ASSERT_EQ(set(outputs_[0], &config), kSuccess);
    ASSERT_EQ(IgclSetLog().size(), 1u);
    EXPECT_EQ(IgclSetLog()[0].values, std::vector<double>(std::begin(values), std::end(values)));

    double room[3 * 8] = {};
    PixelBlock current = blocks[0];
    // There is room for 8 samples a channel but the table has 4, so the entry must write the true
    // count back.
    current.Config.OneDLut.NumSamplesPerChannel = 8;
    current.Config.OneDLut.pSampleValues = room;
    PipeGetConfig query;
    query.QueryType = kQueryCurrent;
    query.NumBlocks = 1;
    query.pBlockConfigs = &current;
    ASSERT_EQ(get(outputs_[0], &query), kSuccess);
    EXPECT_EQ(current.Config.OneDLut.NumSamplesPerChannel, 4u);
    // Channels are packed by the table's 4 samples, not by the room for 8: index 7 is green's last
    // sample. Spaced by 8 it would still be red's part and hold 0.
    EXPECT_EQ(room[4 + 3], .6);

    // A table of another size is refused; a knob fails the entry.
    lut.Config.OneDLut.NumSamplesPerChannel = 3;
    EXPECT_NE(set(outputs_[0], &config), kSuccess);
    lut.Config.OneDLut.NumSamplesPerChannel = 4;
    SetIgclEntryResultForTest("ctlPixelTransformationSetConfig", 0x40000020);
    EXPECT_EQ(set(outputs_[0], &config), 0x40000020u);
    // Still the one entry from the first set: neither the refused nor the forced failure was
    // recorded.
    EXPECT_EQ(IgclSetLog().size(), 1u);
}

TEST_F(IgclLibraryTest, TheDescriptorIsTheMonitorsEdidAtTheSizeSet)
{
    const auto access = Entry<PanelDescriptorAccessFn>(module_, "ctlPanelDescriptorAccess");
    DescriptorAccess size;
    // With no data pointer the entry only reports the size, 128 bytes being one EDID block.
    ASSERT_EQ(access(outputs_[0], &size), kSuccess);
    EXPECT_EQ(size.DescriptorDataSize, 128u);
    SetIgclDescriptorSizeForTest("\\\\.\\DISPLAY1", 256);
    ASSERT_EQ(access(outputs_[0], &size), kSuccess);
    EXPECT_EQ(size.DescriptorDataSize, 256u);
    std::vector<std::uint8_t> data(256);
    DescriptorAccess read;
    read.pDescriptorData = data.data();
    // One byte short is refused, not answered with a truncated descriptor.
    read.DescriptorDataSize = 255;
    EXPECT_NE(access(outputs_[0], &read), kSuccess);
    read.DescriptorDataSize = 256;
    ASSERT_EQ(access(outputs_[0], &read), kSuccess);
    // Byte 1 belongs to the fixed EDID header, 00 FF FF and so on. Byte 200 lies past the
    // monitor's 128 bytes, where the enlarged descriptor holds zero.
    EXPECT_EQ(data[1], 0xFF);
    EXPECT_EQ(data[200], 0);
    DescriptorAccess none;
    EXPECT_NE(access(outputs_[1], &none), kSuccess);
}

TEST_F(IgclLibraryTest, AnApplicationOfAnotherMajorVersionIsRefused)
{
    InitArgs args;
    // The major version is in the high 16 bits, so this asks for 2.0.
    args.AppVersion = 0x00020000;
    ApiHandle handle = nullptr;
    EXPECT_EQ(Entry<InitFn>(module_, "ctlInit")(&args, &handle), kErrorInitFailed);
    // A client that gets this result still receives a handle it can go on with.
    SetIgclEntryResultForTest("ctlInit", kAlreadyInitialized);
    InitArgs current;
    EXPECT_EQ(Entry<InitFn>(module_, "ctlInit")(&current, &handle), kAlreadyInitialized);
    EXPECT_NE(handle, nullptr);
}

} // namespace
} // namespace Platform::Igcl
