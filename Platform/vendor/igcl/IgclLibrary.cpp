/*
 * Simulates the Intel graphics control library inside the process: callers get its entry points
 * from the module loader, and the answers come from the machine that CurrentMachine returns at the
 * time of the call. Handles carry no memory behind them; they are numbers that encode adapter and
 * output positions and are decoded again on use. A caller runs ctlInit, enumerates devices, then
 * outputs, and passes an output handle to the display, descriptor, I2C and pixel pipeline entries.
 * Entries log the call through Enter, which may also return a result preset by a test. Logs,
 * presets and block contents share one mutex-guarded State that a process reset empties.
 */
#include "Platform/vendor/igcl/IgclLibrary.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/display/DdcCiBus.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/modules/ModuleLoader.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace Platform::Igcl {

namespace {

constexpr std::uint32_t kIntelVendorId = 0x8086;
constexpr std::uintptr_t kApiValue = 0x1C71;
// The three handle ranges start far apart, so an API or device handle passed as an output falls
// below kOutputBase and is refused instead of being decoded as some output.
constexpr std::uintptr_t kDeviceBase = 0x10000;
constexpr std::uintptr_t kOutputBase = 0x1000000;
// Acts as the radix of the output handle: the adapter index is multiplied by it and the output
// index added. Encoding and decoding must use the same value.
constexpr std::uint32_t kMaxOutputsPerAdapter = 0x100;

// The mutex guards the other members. Presets are keyed by entry name, descriptor sizes by output
// name, and contents by output name plus block id. The transparent std::less<> lets a lookup take
// a plain C string or view without building a std::string.
struct State {
    std::mutex mutex;
    std::vector<IgclCall> calls;
    std::vector<IgclSetRecord> sets;
    std::map<std::string, Result, std::less<>> results;
    std::map<std::string, std::uint32_t, std::less<>> descriptorSizes;
    std::optional<std::uint32_t> i2cReadSize;
    std::map<std::pair<std::string, std::uint32_t>, std::vector<double>> contents;
};

State& TheState()
{
    static State state;
    // The static initializer runs once, so the reset handler is registered a single time however
    // often TheState is called. State is a static too, which is why the lambda can use it without
    // a capture.
    static const bool registered = (RegisterProcessReset([] {
        std::lock_guard lock(state.mutex);
        state.calls.clear();
        state.sets.clear();
        state.results.clear();
        state.descriptorSizes.clear();
        state.i2cReadSize.reset();
        state.contents.clear();
    }), true);
    (void)registered;
    return state;
}

// Logs the call; the knob's code when one is set for the entry.
std::optional<Result> Enter(const char* entry, const std::string& output = {}, std::vector<BYTE> bytes = {})
{
    // Logging comes before the preset is looked up, so a call that is made to fail still shows in
    // the log. The lock is released on return, which lets the entries take the same non-recursive
    // mutex again later.
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.calls.push_back({entry, output, std::move(bytes)});
    // A stored kSuccess counts as no preset, so setting 0 gives an entry its normal behaviour back
    // without erasing the map element.
    if (auto it = state.results.find(entry); it != state.results.end() && it->second != kSuccess) {
        return it->second;
    }
    return std::nullopt;
}

// The position in this list is the adapter index inside device and output handles, so enumeration
// and decoding must both go through this filter. The pointers refer into the machine passed in and
// must not outlive it.
std::vector<const MachineAdapter*> IntelAdapters(const SimulatedMachine& machine)
{
    std::vector<const MachineAdapter*> adapters;
    for (const auto& adapter : machine.adapters) {
        if (adapter.vendorId == kIntelVendorId && !adapter.software) {
            adapters.push_back(&adapter);
        }
    }
    return adapters;
}

// The output behind a handle in the machine served now; nullptr for a stale or foreign handle.
const MachineOutput* OutputOf(const SimulatedMachine& machine, OutputHandle handle)
{
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    // Tested before the subtraction below, which is unsigned and would wrap to a huge value for a
    // smaller handle.
    if (value < kOutputBase) {
        return nullptr;
    }
    // Handle 0x1000102 leaves 0x102 after the base: divided by 0x100 that is adapter 1, and the
    // remainder is output 2.
    const std::uintptr_t adapter = (value - kOutputBase) / kMaxOutputsPerAdapter;
    const std::uintptr_t output = (value - kOutputBase) % kMaxOutputsPerAdapter;
    const auto adapters = IntelAdapters(machine);
    if (adapter >= adapters.size() || output >= adapters[adapter]->outputs.size()) {
        return nullptr;
    }
    return &adapters[adapter]->outputs[output];
}

// Returns a copy of the name, because the machine obtained here is released when the function
// ends. A handle that decodes to no output is logged as "?".
std::string OutputName(OutputHandle handle)
{
    const auto machine = CurrentMachine();
    const MachineOutput* output = OutputOf(*machine, handle);
    return output ? output->deviceName : std::string("?");
}

// Builds three equal ramps from 0 to 1, one channel after another. With 5 samples each channel is
// 0, 0.25, 0.5, 0.75, 1, and green starts at index 5. A single sample becomes 0, which avoids
// dividing by zero.
std::vector<double> IdentityLut(std::uint32_t samples)
{
    std::vector<double> values(static_cast<std::size_t>(samples) * 3);
    for (std::size_t c = 0; c < 3; ++c) {
        for (std::uint32_t i = 0; i < samples; ++i) {
            values[c * samples + i] = samples > 1 ? static_cast<double>(i) / (samples - 1) : 0.0;
        }
    }
    return values;
}

std::vector<double> IdentityMatrix()
{
    return {1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
}

// Contents of a block, made on first use.
std::vector<double>& Contents(State& state, const std::string& output, std::uint32_t blockId, const MachinePipelineBlock& block)
{
    // try_emplace leaves an existing entry alone, so defaults never overwrite what a set stored.
    // The caller must hold the state mutex, both for this call and for as long as it uses the
    // returned reference. A 3D LUT gets no default and stays empty.
    auto [it, inserted] = state.contents.try_emplace({output, blockId});
    if (inserted) {
        if (block.type == static_cast<int>(kBlockTypeOneDLut)) {
            it->second = IdentityLut(block.samples);
        } else if (block.type == static_cast<int>(kBlockTypeMatrix) ||
                   block.type == static_cast<int>(kBlockTypeMatrixWithOffsets)) {
            it->second = IdentityMatrix();
        }
    }
    return it->second;
}

Result ctlInit(InitArgs* args, ApiHandle* handle)
{
    const auto knob = Enter("ctlInit");
    // Null pointers are answered ahead of any preset here, since the already-initialized path
    // below still reads args and writes the handle.
    if (!args || !handle) {
        return kErrorNullPointer;
    }
    // kAlreadyInitialized passes through to the normal checks and becomes the final result at the
    // end; another preset code ends the call here, with the handle untouched.
    if (knob && *knob != kAlreadyInitialized) {
        return *knob;
    }
    if (args->Size != kInitArgsSize) {
        return kErrorInvalidSize;
    }
    // The major version sits in the high 16 bits: 0x00010000 gives 1 and is accepted, 0x00020000
    // gives 2 and is refused.
    if ((args->AppVersion >> 16) > 1) {
        return kErrorInitFailed;
    }
    *handle = reinterpret_cast<ApiHandle>(kApiValue);
    return knob.value_or(kSuccess);
}

// Only compares the handle value. No state is released, and the log, the presets and the block
// contents survive a close.
Result ctlClose(ApiHandle handle)
{
    if (const auto knob = Enter("ctlClose")) {
        return *knob;
    }
    return reinterpret_cast<std::uintptr_t>(handle) == kApiValue ? kSuccess : kErrorInvalidArgument;
}

Result ctlEnumerateDevices(ApiHandle api, std::uint32_t* count, DeviceHandle* devices)
{
    if (const auto knob = Enter("ctlEnumerateDevices")) {
        return *knob;
    }
    if (reinterpret_cast<std::uintptr_t>(api) != kApiValue || !count) {
        return kErrorInvalidArgument;
    }
    const auto machine = CurrentMachine();
    const auto adapters = IntelAdapters(*machine);
    // Usual two-step protocol: a call without an array returns the count, and a second call with
    // an array fills it.
    if (!devices) {
        *count = static_cast<std::uint32_t>(adapters.size());
        return kSuccess;
    }
    // On input the count is the array's room, on output the number written. With room for 1 and 2
    // adapters present, one handle is written and the count becomes 1.
    const std::uint32_t filled = std::min<std::uint32_t>(*count, static_cast<std::uint32_t>(adapters.size()));
    for (std::uint32_t i = 0; i < filled; ++i) {
        devices[i] = reinterpret_cast<DeviceHandle>(kDeviceBase + i);
    }
    *count = filled;
    return kSuccess;
}

Result ctlEnumerateDisplayOutputs(DeviceHandle device, std::uint32_t* count, OutputHandle* outputs)
{
    if (const auto knob = Enter("ctlEnumerateDisplayOutputs")) {
        return *knob;
    }
    const auto value = reinterpret_cast<std::uintptr_t>(device);
    const auto machine = CurrentMachine();
    const auto adapters = IntelAdapters(*machine);
    // The lower bound is checked first so that the unsigned subtraction after it cannot wrap.
    if (!count || value < kDeviceBase || value - kDeviceBase >= adapters.size()) {
        return kErrorInvalidArgument;
    }
    const std::uintptr_t adapter = value - kDeviceBase;
    // Capped because output index 0x100 would encode to the same handle as output 0 of the next
    // adapter.
    const auto total = static_cast<std::uint32_t>(
        std::min<std::size_t>(adapters[adapter]->outputs.size(), kMaxOutputsPerAdapter));
    if (!outputs) {
        *count = total;
        return kSuccess;
    }
    const std::uint32_t filled = std::min(*count, total);
    for (std::uint32_t i = 0; i < filled; ++i) {
        // For device 0x10001, the second adapter, output 2 becomes 0x1000000 + 0x100 + 2 =
        // 0x1000102, the value OutputOf takes apart.
        outputs[i] = reinterpret_cast<OutputHandle>(kOutputBase + adapter * kMaxOutputsPerAdapter + i);
    }
    *count = filled;
    return kSuccess;
}

Result ctlGetDisplayProperties(OutputHandle handle, DisplayProperties* properties)
{
    if (const auto knob = Enter("ctlGetDisplayProperties", OutputName(handle))) {
        return *knob;
    }
    const auto machine = CurrentMachine();
    const MachineOutput* output = OutputOf(*machine, handle);
    if (!output || !properties || properties->Size != kDisplayPropertiesSize) {
        return output ? kErrorInvalidSize : kErrorInvalidArgument;
    }
    // Cleared first, so an output without a monitor succeeds with neither flag set. With several
    // monitors only the first one counts.
    properties->DisplayConfigFlags = 0;
    if (!output->monitors.empty()) {
        const MachineMonitor& monitor = output->monitors.front();
        properties->DisplayConfigFlags = (monitor.active ? kDisplayActive : 0) | (monitor.attached ? kDisplayAttached : 0);
    }
    return kSuccess;
}

Result ctlPanelDescriptorAccess(OutputHandle handle, DescriptorAccess* access)
{
    const std::string name = OutputName(handle);
    if (const auto knob = Enter("ctlPanelDescriptorAccess", name)) {
        return *knob;
    }
    const auto machine = CurrentMachine();
    const MachineOutput* output = OutputOf(*machine, handle);
    // Only a read of block 0 is served, and an output without a monitor has no descriptor to give.
    if (!output || !access || output->monitors.empty() || access->OpType != kOperationRead || access->BlockNumber != 0) {
        return kErrorInvalidArgument;
    }
    if (access->Size != kDescriptorAccessSize) {
        return kErrorInvalidSize;
    }
    // Works on a copy, so a preset size cuts or pads this answer without changing the machine's
    // EDID.
    std::vector<std::uint8_t> descriptor = output->monitors.front().edid;
    {
        State& state = TheState();
        std::lock_guard lock(state.mutex);
        if (auto it = state.descriptorSizes.find(name); it != state.descriptorSizes.end()) {
            descriptor.resize(it->second, 0);
        }
    }
    // Without a buffer only the needed size is reported. The preset size has been applied by then,
    // so this step and the copying one agree on it.
    if (!access->pDescriptorData) {
        access->DescriptorDataSize = static_cast<std::uint32_t>(descriptor.size());
        return kSuccess;
    }
    // A short buffer is refused outright instead of receiving a partial copy: 128 bytes of room
    // for a 256-byte descriptor fails with nothing written.
    if (access->DescriptorDataSize < descriptor.size()) {
        return kErrorInvalidSize;
    }
    std::memcpy(access->pDescriptorData, descriptor.data(), descriptor.size());
    access->DescriptorDataSize = static_cast<std::uint32_t>(descriptor.size());
    return kSuccess;
}

Result ctlI2CAccess(OutputHandle handle, I2CAccess* access)
{
    const auto machine = CurrentMachine();
    const MachineOutput* output = OutputOf(*machine, handle);
    std::vector<BYTE> written;
    // The bytes are gathered before the arguments are validated because the log entry is made
    // first. DataSize is still unchecked here, hence the clamp to the array's 128 bytes.
    if (access && access->OpType == kOperationWrite) {
        written = {static_cast<BYTE>(access->Address), static_cast<BYTE>(access->Offset)};
        written.insert(written.end(), access->Data, access->Data + std::min(access->DataSize, kI2CDataCapacity));
    }
    if (const auto knob = Enter("ctlI2CAccess", output ? output->deviceName : "?", std::move(written))) {
        return *knob;
    }
    if (!output || !access || output->monitors.empty()) {
        return kErrorInvalidArgument;
    }
    // Has to stay ahead of the transfers below, which use DataSize as the length of a range inside
    // the fixed Data array.
    if (access->Size != kI2CAccessSize || access->DataSize > kI2CDataCapacity) {
        return kErrorInvalidSize;
    }
    const DdcTarget target{output->deviceName, 0};
    if (access->OpType == kOperationWrite && access->Address == kDdcWriteAddress) {
        // The offset byte goes first on the wire, as the host's source address.
        std::vector<BYTE> packet{static_cast<BYTE>(access->Offset)};
        packet.insert(packet.end(), access->Data, access->Data + access->DataSize);
        return DdcCiWrite(target, kDdcWriteAddress, packet) ? kSuccess : kErrorInvalidArgument;
    }
    if (access->OpType == kOperationRead) {
        // The bus fills the caller's Data array directly, for DataSize bytes; a failed read leaves
        // DataSize as the caller set it.
        if (!DdcCiRead(target, kDdcReadAddress, std::span<BYTE>(access->Data, access->DataSize))) {
            return kErrorInvalidArgument;
        }
        State& state = TheState();
        std::lock_guard lock(state.mutex);
        // Changes the reported size only, after the transfer is done. The bytes already in Data
        // stay as the bus returned them.
        if (state.i2cReadSize) {
            access->DataSize = *state.i2cReadSize;
        }
        return kSuccess;
    }
    return kErrorInvalidArgument;
}

// Describes the blocks without their contents: type, plus sample counts for LUTs. Called once the
// entry has checked the output, the record and its size.
Result FillCapability(const MachineOutput& output, PipeGetConfig* config)
{
    const auto count = static_cast<std::uint32_t>(output.colorPipeline.size());
    if (!config->pBlockConfigs) {
        config->NumBlocks = count;
        return kSuccess;
    }
    const std::uint32_t filled = std::min(config->NumBlocks, count);
    for (std::uint32_t i = 0; i < filled; ++i) {
        const MachinePipelineBlock& block = output.colorPipeline[i];
        PixelBlock& out = config->pBlockConfigs[i];
        // Resets the whole element, including Size and any sample pointer the caller had put
        // there, so old values cannot mix with the description.
        out = PixelBlock{};
        out.BlockId = i + 1;
        out.BlockType = static_cast<std::uint32_t>(block.type);
        if (out.BlockType == kBlockTypeOneDLut) {
            out.Config.OneDLut.NumSamplesPerChannel = block.samples;
            out.Config.OneDLut.NumChannels = 3;
        } else if (out.BlockType == kBlockTypeThreeDLut) {
            out.Config.ThreeDLut.NumSamplesPerChannel = block.samples;
        }
    }
    config->NumBlocks = filled;
    return kSuccess;
}

// Reads one block, which the caller selects by BlockId. The block type is filled in from the
// fixture, so the caller need not set it.
Result FillCurrent(const MachineOutput& output, PipeGetConfig* config)
{
    if (config->NumBlocks != 1 || !config->pBlockConfigs) {
        return kErrorInvalidArgument;
    }
    PixelBlock& block = config->pBlockConfigs[0];
    // Ids start at 1, so 0 must be refused before the index is formed by subtracting 1.
    if (block.BlockId == 0 || block.BlockId > output.colorPipeline.size()) {
        return kErrorInvalidArgument;
    }
    const MachinePipelineBlock& fixture = output.colorPipeline[block.BlockId - 1];
    State& state = TheState();
    // Held until return, since contents is a reference into the shared map and a set or reset on
    // another thread could change it during the copy.
    std::lock_guard lock(state.mutex);
    const std::vector<double>& contents = Contents(state, output.deviceName, block.BlockId, fixture);
    block.BlockType = static_cast<std::uint32_t>(fixture.type);
    if (block.BlockType == kBlockTypeOneDLut) {
        OneDLutConfig& lut = block.Config.OneDLut;
        if (!lut.pSampleValues || lut.NumChannels != 3) {
            return kErrorInvalidArgument;
        }
        // Never past the caller's room; the count says how many the table has.
        const std::uint32_t room = std::min(lut.NumSamplesPerChannel, fixture.samples);
        // Source and destination strides differ when room is short. With a 1024-sample table and
        // room for 256, green is read from index 1024 and written at index 256, so each channel
        // delivers its first 256 samples.
        for (std::size_t c = 0; c < 3; ++c) {
            std::copy_n(contents.begin() + static_cast<std::ptrdiff_t>(c * fixture.samples), room,
                        lut.pSampleValues + c * room);
        }
        // Reports the full table size even when fewer samples were copied, which tells the caller
        // how much room a complete read needs.
        lut.NumSamplesPerChannel = fixture.samples;
        return kSuccess;
    }
    if (block.BlockType == kBlockTypeMatrix || block.BlockType == kBlockTypeMatrixWithOffsets) {
        MatrixConfig& matrix = block.Config.Matrix;
        // Stored values are one flat run of 15: three pre-offsets, three post-offsets, then the
        // 3x3 matrix row by row. The set entry writes the same order.
        std::copy_n(contents.begin(), 3, matrix.PreOffsets);
        std::copy_n(contents.begin() + 3, 3, matrix.PostOffsets);
        std::copy_n(contents.begin() + 6, 9, &matrix.Matrix[0][0]);
        return kSuccess;
    }
    // 3D LUT blocks end here as well: their contents are not returned by this query, only by
    // IgclBlockContents and IgclPipelineState.
    return kErrorInvalidArgument;
}

Result ctlPixelTransformationGetConfig(OutputHandle handle, PipeGetConfig* config)
{
    const auto machine = CurrentMachine();
    const MachineOutput* output = OutputOf(*machine, handle);
    if (const auto knob = Enter("ctlPixelTransformationGetConfig", output ? output->deviceName : "?")) {
        return *knob;
    }
    if (!output || !config) {
        return kErrorInvalidArgument;
    }
    if (config->Size != kPipeGetConfigSize) {
        return kErrorInvalidSize;
    }
    if (config->QueryType == kQueryCapability) {
        return FillCapability(*output, config);
    }
    if (config->QueryType == kQueryCurrent) {
        return FillCurrent(*output, config);
    }
    return kErrorInvalidArgument;
}

// Validates the whole request before it touches shared state, so a refused set leaves both the
// contents and the set log unchanged.
Result ctlPixelTransformationSetConfig(OutputHandle handle, PipeSetConfig* config)
{
    const auto machine = CurrentMachine();
    const MachineOutput* output = OutputOf(*machine, handle);
    if (const auto knob = Enter("ctlPixelTransformationSetConfig", output ? output->deviceName : "?")) {
        return *knob;
    }
    if (!output || !config || config->OpType != kSetCustom || config->NumBlocks != 1 || !config->pBlockConfigs) {
        return kErrorInvalidArgument;
    }
    // Bound only after the pointer and the block count were checked. Exactly one block is accepted
    // per call.
    const PixelBlock& block = config->pBlockConfigs[0];
    if (config->Size != kPipeSetConfigSize || block.Size != kBlockSize) {
        return kErrorInvalidSize;
    }
    if (block.BlockId == 0 || block.BlockId > output->colorPipeline.size()) {
        return kErrorInvalidArgument;
    }
    const MachinePipelineBlock& fixture = output->colorPipeline[block.BlockId - 1];
    const auto type = static_cast<std::uint32_t>(fixture.type);
    const bool matrix = type == kBlockTypeMatrix || type == kBlockTypeMatrixWithOffsets;
    // The type must match the fixture's, with one exception: a block that is a matrix with offsets
    // also accepts a plain matrix. The record then keeps the type the caller sent.
    if (block.BlockType != type && !(matrix && block.BlockType == kBlockTypeMatrix)) {
        return kErrorInvalidArgument;
    }
    IgclSetRecord record{output->deviceName, block.BlockId, block.BlockType, config->Flags, 0, {}};
    if (type == kBlockTypeOneDLut) {
        const OneDLutConfig& lut = block.Config.OneDLut;
        // The sample count must match exactly here, unlike a read, which accepts a smaller room.
        // Stored tables therefore have three full channels.
        if (!lut.pSampleValues || lut.NumChannels != 3 || lut.NumSamplesPerChannel != fixture.samples) {
            return kErrorInvalidArgument;
        }
        record.samples = fixture.samples;
        record.values.assign(lut.pSampleValues, lut.pSampleValues + static_cast<std::size_t>(fixture.samples) * 3);
    } else if (type == kBlockTypeThreeDLut) {
        const ThreeDLutConfig& lut = block.Config.ThreeDLut;
        if (!lut.pSampleValues || lut.NumSamplesPerChannel != fixture.samples) {
            return kErrorInvalidArgument;
        }
        record.samples = fixture.samples;
        // Widened to size_t before multiplying, since a cube soon outgrows 32 bits. For 33 samples
        // this is 35937 entries, stored as 107811 doubles.
        const std::size_t entries = static_cast<std::size_t>(fixture.samples) * fixture.samples * fixture.samples;
        record.values.reserve(entries * 3);
        for (std::size_t i = 0; i < entries; ++i) {
            record.values.insert(record.values.end(),
                                 {lut.pSampleValues[i].Red, lut.pSampleValues[i].Green, lut.pSampleValues[i].Blue});
        }
    } else {
        const MatrixConfig& m = block.Config.Matrix;
        record.values.assign(m.PreOffsets, m.PreOffsets + 3);
        record.values.insert(record.values.end(), m.PostOffsets, m.PostOffsets + 3);
        record.values.insert(record.values.end(), &m.Matrix[0][0], &m.Matrix[0][0] + 9);
    }
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    // The contents take a copy before the record is moved into the log. In the opposite order the
    // moved-from vector would be stored.
    state.contents[{output->deviceName, block.BlockId}] = record.values;
    state.sets.push_back(std::move(record));
    return kSuccess;
}

} // namespace

void InstallIgclLibrary()
{
    // Asks the loader instead of keeping a flag of its own, so the module is registered again
    // whenever the loader no longer lists it.
    if (IsModuleRegistered("ControlLib.dll", LoadScope::SystemFolder)) {
        return;
    }
    RegisterModule(SimulatedModule{
        "ControlLib.dll",
        LoadScope::SystemFolder,
        {{"ctlInit", ToFarProc(&ctlInit)},
         {"ctlClose", ToFarProc(&ctlClose)},
         {"ctlEnumerateDevices", ToFarProc(&ctlEnumerateDevices)},
         {"ctlEnumerateDisplayOutputs", ToFarProc(&ctlEnumerateDisplayOutputs)},
         {"ctlGetDisplayProperties", ToFarProc(&ctlGetDisplayProperties)},
         {"ctlPanelDescriptorAccess", ToFarProc(&ctlPanelDescriptorAccess)},
         {"ctlI2CAccess", ToFarProc(&ctlI2CAccess)},
         {"ctlPixelTransformationGetConfig", ToFarProc(&ctlPixelTransformationGetConfig)},
         {"ctlPixelTransformationSetConfig", ToFarProc(&ctlPixelTransformationSetConfig)}},
        {}});
}

// Returns a copy made under the lock, so the caller can walk it while further calls are being
// logged.
std::vector<IgclCall> IgclCallLog()
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    return state.calls;
}

std::vector<IgclSetRecord> IgclSetLog()
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    return state.sets;
}

// Looks the output up by name in the whole machine, so no handle is needed and nothing is logged.
// Reading a block for the first time also creates its default contents.
std::optional<std::vector<double>> IgclBlockContents(std::string_view output, std::uint32_t blockId)
{
    const auto machine = CurrentMachine();
    const MachineOutput* found = machine->FindOutput(output);
    if (!found || blockId == 0 || blockId > found->colorPipeline.size()) {
        return std::nullopt;
    }
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    return Contents(state, found->deviceName, blockId, found->colorPipeline[blockId - 1]);
}

std::optional<std::vector<IgclBlockState>> IgclPipelineState(std::string_view output)
{
    const auto machine = CurrentMachine();
    const MachineOutput* found = machine->FindOutput(output);
    if (!found) {
        return std::nullopt;
    }
    State& state = TheState();
    // One lock covers all blocks, so the result is a consistent snapshot that no set can change
    // halfway. Contents relies on this lock and takes none itself.
    std::lock_guard lock(state.mutex);
    std::vector<IgclBlockState> blocks;
    for (std::uint32_t id = 1; id <= found->colorPipeline.size(); ++id) {
        const MachinePipelineBlock& block = found->colorPipeline[id - 1];
        blocks.push_back({static_cast<std::uint32_t>(block.type), block.samples, Contents(state, found->deviceName, id, block)});
    }
    return blocks;
}

// The name must equal the entry's exported name exactly; it is not checked, and a misspelt one
// simply never matches in Enter.
void SetIgclEntryResultForTest(std::string_view entry, Result code)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.results[std::string(entry)] = code;
}

void SetIgclDescriptorSizeForTest(std::string_view output, std::uint32_t size)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.descriptorSizes[std::string(output)] = size;
}

// Applies to reads on every output until it is changed or a reset clears it; nullopt brings back
// the caller's own size.
void SetIgclI2CReadSizeForTest(std::optional<std::uint32_t> size)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.i2cReadSize = size;
}

} // namespace Platform::Igcl
