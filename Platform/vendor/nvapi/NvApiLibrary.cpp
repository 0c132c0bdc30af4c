/*
 * Simulates a GPU driver library on top of the current machine description. Callers get function
 * pointers from QueryInterface by numeric id. Each entry then opens a call record, lets a forced
 * status override its own work, checks its arguments, acts on the machine or the DDC/CI bus, and
 * logs the record with the final status. GPU handles, output bits and display ids are all computed
 * from positions in the machine, so nothing is stored per handle. The log, the test knobs and the
 * colour records share one non-recursive mutex, which the helpers lock themselves, so no caller
 * may hold it when calling them.
 */
#include "Platform/vendor/nvapi/NvApiLibrary.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/display/DdcCiBus.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/modules/ModuleLoader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace Platform {

namespace {

constexpr std::uint32_t kNvidiaVendor = 0x10DE;
constexpr std::uintptr_t kHandleStep = 0x100;

struct LibraryState {
    std::mutex mutex;
    std::vector<NvApiCall> log;
    // Ids for which QueryInterface answers null.
    std::set<NvU32> absent;
    // Holds no NVAPI_OK, because the setter erases the id instead, so finding an id here means its
    // entry is overridden.
    std::map<NvU32, NvAPI_Status> statuses;
    // Keyed by display id; a later set replaces the earlier record.
    std::map<NvU32, NvColorPipelineWrite> pipelines;
};

// Never destroyed: a driver may still unload the library as the process ends.
LibraryState& State()
{
    static LibraryState& state = *new LibraryState;
    // The static initialiser runs once, so the reset hook is registered a single time, on first
    // use of the state; the comma expression only supplies a value for the bool. The hook empties
    // the members and keeps the object, so references to the state stay valid across resets.
    static const bool registered = (RegisterProcessReset([] {
        std::lock_guard lock(state.mutex);
        state.log.clear();
        state.absent.clear();
        state.statuses.clear();
        state.pipelines.clear();
    }), true);
    (void)registered;
    return state;
}

// The entries ask this before judging their arguments, so a forced status wins even over a null
// pointer or a bad handle. It takes the state lock itself.
std::optional<NvAPI_Status> Forced(NvU32 id)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto it = state.statuses.find(id);
    return it == state.statuses.end() ? std::nullopt : std::optional(it->second);
}

// The record starts with status NVAPI_OK and gpu -1, so each failing path has to set its own
// status before the record is logged.
NvApiCall Begin(NvU32 id, std::string entry)
{
    NvApiCall call;
    call.id = id;
    call.entry = std::move(entry);
    return call;
}

// Takes the record by value and hands its status back, so an entry can end by logging and
// returning in one step. The status is read before the record is moved into the log.
NvAPI_Status Log(NvApiCall call)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const NvAPI_Status status = call.status;
    state.log.push_back(std::move(call));
    return status;
}

// A GPU's position in this list is its index everywhere else: in handles, in display ids and in
// the log. The pointers lead into machine.adapters, so the machine must outlive the list and stay
// unchanged while it is used.
std::vector<const MachineAdapter*> Gpus(const SimulatedMachine& machine)
{
    std::vector<const MachineAdapter*> gpus;
    for (const auto& adapter : machine.adapters) {
        // Software adapters are left out even when they carry the vendor id. The cap keeps
        // EnumPhysicalGPUs inside a caller's array of NVAPI_MAX_PHYSICAL_GPUS handles.
        if (adapter.vendorId == kNvidiaVendor && !adapter.software && gpus.size() < NVAPI_MAX_PHYSICAL_GPUS) {
            gpus.push_back(&adapter);
        }
    }
    return gpus;
}

// GPU 0 gets 0x100 and GPU 1 gets 0x200. Adding one before multiplying keeps the first GPU from
// getting a null handle. The value is a token and must not be dereferenced.
NvPhysicalGpuHandle HandleOf(std::size_t gpu) { return reinterpret_cast<NvPhysicalGpuHandle>((gpu + 1) * kHandleStep); }

// Reverses HandleOf: 0x200 / 0x100 - 1 gives GPU 1. Null, a value between steps such as 0x180, and
// an index past the machine's present GPUs all give -1, so a handle stops working once its GPU is
// gone from the machine.
int GpuOf(NvPhysicalGpuHandle handle, const SimulatedMachine& machine)
{
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    if (value == 0 || value % kHandleStep != 0) {
        return -1;
    }
    const std::uintptr_t gpu = value / kHandleStep - 1;
    return gpu < Gpus(machine).size() ? static_cast<int>(gpu) : -1;
}

// The monitor pointer leads into the machine it was found in, so a result must not outlive that
// machine. The connector is also the bit number of the monitor's output id.
struct Connected {
    const MachineMonitor* monitor = nullptr;
    DdcTarget target;
    int connector = -1;
};

std::vector<Connected> ConnectedOn(const MachineAdapter& adapter)
{
    std::vector<Connected> found;
    for (std::size_t o = 0; o < adapter.outputs.size(); ++o) {
        for (std::size_t m = 0; m < adapter.outputs[o].monitors.size(); ++m) {
            const auto& monitor = adapter.outputs[o].monitors[m];
            const int connector = adapter.ConnectorOf(o, m);
            // An output id is one bit of a 32-bit word, so only connectors 0 to 31 can be
            // addressed. Detached monitors are skipped as if nothing were plugged in.
            if (monitor.attached && connector >= 0 && connector < 32) {
                // The target carries the monitor's index within its output, counted over detached
                // monitors too, and not its position in this list.
                found.push_back({&monitor, DdcTarget{adapter.outputs[o].deviceName, m}, connector});
            }
        }
    }
    return found;
}

// The monitor on a single output bit of the GPU.
std::optional<Connected> MonitorAt(const SimulatedMachine& machine, int gpu, NvU32 outputId)
{
    // A zero mask and a mask with several bits are both refused: 0x8 names connector 3, while 0x9
    // names nothing.
    if (gpu < 0 || !std::has_single_bit(outputId)) {
        return std::nullopt;
    }
    const int connector = std::countr_zero(outputId);
    // Indexing without a range check relies on gpu coming from GpuOf for this same machine.
    for (const auto& connected : ConnectedOn(*Gpus(machine)[static_cast<std::size_t>(gpu)])) {
        if (connected.connector == connector) {
            return connected;
        }
    }
    return std::nullopt;
}

// Goes from a display id back to its monitor by computing the id of each connected one and
// comparing, so the id layout is known to NvApiDisplayId alone. gpuOut is written only on a match.
std::optional<Connected> MonitorOfDisplayId(const SimulatedMachine& machine, NvU32 displayId, int* gpuOut)
{
    const auto gpus = Gpus(machine);
    for (std::size_t g = 0; g < gpus.size(); ++g) {
        for (const auto& connected : ConnectedOn(*gpus[g])) {
            if (NvApiDisplayId(static_cast<int>(g), connected.connector) == displayId) {
                *gpuOut = static_cast<int>(g);
                return connected;
            }
        }
    }
    return std::nullopt;
}

NvAPI_Status Initialize()
{
    NvApiCall call = Begin(NvApiId::Initialize, "Initialize");
    const auto machine = CurrentMachine();
    // A forced status replaces the answer even on a machine without a matching GPU.
    call.status = Forced(call.id).value_or(Gpus(*machine).empty() ? NVAPI_NVIDIA_DEVICE_NOT_FOUND : NVAPI_OK);
    return Log(std::move(call));
}

// Clears nothing: the log, the knobs and the colour records outlive an unload and go only with a
// process reset.
NvAPI_Status Unload()
{
    NvApiCall call = Begin(NvApiId::Unload, "Unload");
    call.status = Forced(call.id).value_or(NVAPI_OK);
    return Log(std::move(call));
}

// The handle array needs room for as many GPUs as the machine has, which Gpus limits to
// NVAPI_MAX_PHYSICAL_GPUS; slots past the count are left untouched. With no GPU the count is still
// written, as 0, beside the not-found status.
NvAPI_Status EnumPhysicalGPUs(NvPhysicalGpuHandle* handles, NvU32* count)
{
    NvApiCall call = Begin(NvApiId::EnumPhysicalGPUs, "EnumPhysicalGPUs");
    if (auto forced = Forced(call.id)) {
        call.status = *forced;
    } else if (!handles || !count) {
        call.status = NVAPI_INVALID_ARGUMENT;
    } else {
        const auto gpus = Gpus(*CurrentMachine());
        for (std::size_t g = 0; g < gpus.size(); ++g) {
            handles[g] = HandleOf(g);
        }
        *count = static_cast<NvU32>(gpus.size());
        call.status = gpus.empty() ? NVAPI_NVIDIA_DEVICE_NOT_FOUND : NVAPI_OK;
    }
    return Log(std::move(call));
}

NvAPI_Status GetEdid(NvPhysicalGpuHandle handle, NvU32 outputId, NV_EDID* edid)
{
    const auto machine = CurrentMachine();
    NvApiCall call = Begin(NvApiId::GPU_GetEDID, "GPU_GetEDID");
    call.gpu = GpuOf(handle, *machine);
    call.outputId = outputId;
    // Recorded ahead of the checks, so the log shows which version a refused caller passed.
    call.version = edid ? edid->version : 0;
    if (auto forced = Forced(call.id)) {
        call.status = *forced;
    } else if (call.gpu < 0) {
        call.status = NVAPI_INVALID_HANDLE;
    } else if (!edid) {
        call.status = NVAPI_INVALID_ARGUMENT;
    } else if (edid->version != NV_EDID_VER3) {
        call.status = NVAPI_INCOMPATIBLE_STRUCT_VERSION;
    } else if (const auto connected = MonitorAt(*machine, call.gpu, outputId)) {
        const auto& bytes = connected->monitor->edid;
        // An EDID longer than the structure's buffer is cut, and sizeofEDID reports the cut size.
        // The buffer is zeroed first so that a shorter EDID leaves no old bytes behind it.
        const std::size_t size = std::min<std::size_t>(bytes.size(), NV_EDID_DATA_SIZE);
        std::memset(edid->EDID_Data, 0, sizeof edid->EDID_Data);
        std::copy_n(bytes.begin(), size, edid->EDID_Data);
        edid->sizeofEDID = static_cast<NvU32>(size);
        call.status = NVAPI_OK;
    } else {
        call.status = NVAPI_DATA_NOT_FOUND;
    }
    return Log(std::move(call));
}

// The checks both I2C directions share; the monitor when the block is usable.
std::optional<Connected> CheckI2c(const SimulatedMachine& machine, NvApiCall& call, NvPhysicalGpuHandle handle,
                                  const NV_I2C_INFO* info)
{
    // The record is filled before any check, so a refused call still shows in the log what was
    // asked for.
    call.gpu = GpuOf(handle, machine);
    if (info) {
        call.version = info->version;
        call.outputId = info->displayMask;
        call.address = info->i2cDevAddress;
        call.speed = info->i2cSpeed;
        // The kHz field is read only for a version 3 block; other versions log 0.
        call.speedCode = info->version == NV_I2C_INFO_VER3 ? info->i2cSpeedKhz : 0;
        call.ddcPort = info->bIsDDCPort;
        // An oversized register address is not copied, so its claimed length is never used for
        // reading; the argument check below then refuses the call.
        if (info->pbI2cRegAddress && info->regAddrSize <= 16) {
            call.registerBytes.assign(info->pbI2cRegAddress, info->pbI2cRegAddress + info->regAddrSize);
        }
    }
    if (auto forced = Forced(call.id)) {
        call.status = *forced;
        return std::nullopt;
    }
    if (call.gpu < 0) {
        call.status = NVAPI_INVALID_HANDLE;
        return std::nullopt;
    }
    // A null pointer is accepted where its size is 0, which lets a read come without a register
    // address.
    if (!info || (info->cbSize && !info->pbData) || (info->regAddrSize && !info->pbI2cRegAddress) ||
        info->regAddrSize > 16) {
        call.status = NVAPI_INVALID_ARGUMENT;
        return std::nullopt;
    }
    if (info->version != NV_I2C_INFO_VER1 && info->version != NV_I2C_INFO_VER3) {
        call.status = NVAPI_INCOMPATIBLE_STRUCT_VERSION;
        return std::nullopt;
    }
    // In a version 3 block i2cSpeed must hold the deprecated marker, as the speed is given by
    // i2cSpeedKhz. A version 1 block may hold any value there.
    if (info->version == NV_I2C_INFO_VER3 && info->i2cSpeed != NVAPI_I2C_SPEED_DEPRECATED) {
        call.status = NVAPI_INVALID_ARGUMENT;
        return std::nullopt;
    }
    // The mask must name exactly one connected monitor and the DDC flag must be set. An empty
    // connector is an invalid argument here, whereas GetEdid answers data not found for it.
    auto connected = MonitorAt(machine, call.gpu, info->displayMask);
    if (!connected || !info->bIsDDCPort) {
        call.status = NVAPI_INVALID_ARGUMENT;
        return std::nullopt;
    }
    return connected;
}

// Joins the register bytes and the data into one bus packet: register 0x51 with data 82 01 DF goes
// out as 51 82 01 DF. The log keeps the two parts separate.
NvAPI_Status I2cWrite(NvPhysicalGpuHandle handle, NV_I2C_INFO* info)
{
    const auto machine = CurrentMachine();
    NvApiCall call = Begin(NvApiId::I2CWrite, "I2CWrite");
    if (const auto connected = CheckI2c(*machine, call, handle, info)) {
        // Copied before the transfer, so the log holds the bytes even when the bus refuses them.
        call.data.assign(info->pbData, info->pbData + info->cbSize);
        std::vector<BYTE> packet = call.registerBytes;
        packet.insert(packet.end(), call.data.begin(), call.data.end());
        call.status = DdcCiWrite(connected->target, info->i2cDevAddress, packet) ? NVAPI_OK : NVAPI_ERROR;
    }
    return Log(std::move(call));
}

// Reads straight into the caller's buffer. The register bytes are logged but play no part in the
// transfer.
NvAPI_Status I2cRead(NvPhysicalGpuHandle handle, NV_I2C_INFO* info)
{
    const auto machine = CurrentMachine();
    NvApiCall call = Begin(NvApiId::I2CRead, "I2CRead");
    if (const auto connected = CheckI2c(*machine, call, handle, info)) {
        const bool read = DdcCiRead(connected->target, info->i2cDevAddress, std::span<BYTE>(info->pbData, info->cbSize));
        call.status = read ? NVAPI_OK : NVAPI_ERROR;
        // After a failed read the buffer holds no reply to record, so the logged data stays empty.
        if (read) {
            call.data.assign(info->pbData, info->pbData + info->cbSize);
        }
    }
    return Log(std::move(call));
}

// One path per desktop source of the NVIDIA adapters, its monitors the targets.
struct Path {
    std::vector<NvU32> displayIds;
};

// Applies the same monitor filter as ConnectedOn. The two must stay in step, or an id listed here
// might not be found again by MonitorOfDisplayId.
std::vector<Path> Paths(const SimulatedMachine& machine)
{
    std::vector<Path> paths;
    const auto gpus = Gpus(machine);
    for (std::size_t g = 0; g < gpus.size(); ++g) {
        const auto& adapter = *gpus[g];
        for (std::size_t o = 0; o < adapter.outputs.size(); ++o) {
            Path path;
            for (std::size_t m = 0; m < adapter.outputs[o].monitors.size(); ++m) {
                const int connector = adapter.ConnectorOf(o, m);
                if (adapter.outputs[o].monitors[m].attached && connector >= 0 && connector < 32) {
                    path.displayIds.push_back(NvApiDisplayId(static_cast<int>(g), connector));
                }
            }
            // An output off the desktop or without a usable monitor gives no path, so a path's
            // index can differ from its output's index.
            if (adapter.outputs[o].attachedToDesktop && !path.displayIds.empty()) {
                paths.push_back(std::move(path));
            }
        }
    }
    return paths;
}

// Meant to be called in steps: with null paths it gives the number of paths, with paths but no
// target array it gives each path's target count, and with target arrays it fills in the display
// ids.
NvAPI_Status GetDisplayConfig(NvU32* count, NV_DISPLAYCONFIG_PATH_INFO* paths)
{
    NvApiCall call = Begin(NvApiId::DISP_GetDisplayConfig, "DISP_GetDisplayConfig");
    call.version = paths ? paths[0].version : 0;
    if (auto forced = Forced(call.id)) {
        call.status = *forced;
        return Log(std::move(call));
    }
    if (!count) {
        call.status = NVAPI_INVALID_ARGUMENT;
        return Log(std::move(call));
    }
    const auto actual = Paths(*CurrentMachine());
    if (!paths) {
        *count = static_cast<NvU32>(actual.size());
        call.status = NVAPI_OK;
        return Log(std::move(call));
    }
    call.status = NVAPI_OK;
    // On entry count is the caller's room in paths, on return the number of paths dealt with. Room
    // for 1 on a machine with 3 paths fills the first alone.
    const std::size_t filled = std::min<std::size_t>(*count, actual.size());
    for (std::size_t p = 0; p < filled && call.status == NVAPI_OK; ++p) {
        auto& path = paths[p];
        // Each path in the array needs its own version word, not just the first.
        if (path.version != NV_DISPLAYCONFIG_PATH_INFO_VER2) {
            call.status = NVAPI_INCOMPATIBLE_STRUCT_VERSION;
            break;
        }
        const auto& ids = actual[p].displayIds;
        if (path.targetInfo) {
            // Only as many targets as the caller made room for.
            const std::size_t targets = std::min<std::size_t>(path.targetInfoCount, ids.size());
            for (std::size_t t = 0; t < targets; ++t) {
                // The details pointer may be null; where it is given, its version must match
                // before the target's id is written.
                auto* details = path.targetInfo[t].details;
                if (details && details->version != NV_DISPLAYCONFIG_PATH_ADVANCED_TARGET_INFO_VER1) {
                    call.status = NVAPI_INCOMPATIBLE_STRUCT_VERSION;
                    break;
                }
                path.targetInfo[t].displayId = ids[t];
            }
        }
        // Reports the full number even when fewer ids fitted: with room for 1 and 2 monitors, one
        // id is written and the count becomes 2, which tells the caller to ask again with more
        // room.
        path.targetInfoCount = static_cast<NvU32>(ids.size());
        path.sourceId = static_cast<NvU32>(p);
    }
    *count = static_cast<NvU32>(filled);
    return Log(std::move(call));
}

// For GPU 0 and output id 0x8 the answer is 0x80000003. A null result pointer and an output
// without a monitor give the same invalid-argument status.
NvAPI_Status DisplayIdFromGpuAndOutput(NvPhysicalGpuHandle handle, NvU32 outputId, NvU32* displayId)
{
    const auto machine = CurrentMachine();
    NvApiCall call = Begin(NvApiId::SYS_GetDisplayIdFromGpuAndOutputId, "SYS_GetDisplayIdFromGpuAndOutputId");
    call.gpu = GpuOf(handle, *machine);
    call.outputId = outputId;
    if (auto forced = Forced(call.id)) {
        call.status = *forced;
    } else if (call.gpu < 0) {
        call.status = NVAPI_INVALID_HANDLE;
    } else if (const auto connected = MonitorAt(*machine, call.gpu, outputId); connected && displayId) {
        *displayId = call.displayId = NvApiDisplayId(call.gpu, connected->connector);
        call.status = NVAPI_OK;
    } else {
        call.status = NVAPI_INVALID_ARGUMENT;
    }
    return Log(std::move(call));
}

// Both directions share these checks. The log gets the GPU index only when the call succeeds;
// otherwise it keeps -1.
NvAPI_Status ColorPipeline(NvU32 id, NvU32 displayId, NV_COLOR_PIPELINE* record)
{
    const auto machine = CurrentMachine();
    NvApiCall call = Begin(id, id == NvApiId::ColorPipelineSet ? "ColorPipelineSet" : "ColorPipelineGet");
    call.displayId = displayId;
    call.version = record ? record->version : 0;
    int gpu = -1;
    if (auto forced = Forced(id)) {
        call.status = *forced;
    } else if (!record || !MonitorOfDisplayId(*machine, displayId, &gpu)) {
        call.status = NVAPI_INVALID_ARGUMENT;
    } else if (record->version != NV_COLOR_PIPELINE_VER) {
        call.status = NVAPI_INCOMPATIBLE_STRUCT_VERSION;
    } else if (id == NvApiId::ColorPipelineSet) {
        // A record without a data block is accepted as long as its size is 0.
        if (record->dataSize && !record->data) {
            call.status = NVAPI_INVALID_ARGUMENT;
        } else {
            NvColorPipelineWrite write;
            write.set = true;
            // The raw copy includes the caller's data pointer, which may dangle later; the block
            // it points at is therefore copied separately into write.data, and that copy is the
            // one to use.
            std::memcpy(write.record.data(), record, sizeof *record);
            const auto* data = static_cast<const NvU8*>(record->data);
            write.data.assign(data, data + record->dataSize);
            call.gpu = gpu;
            auto& state = State();
            // The lock ends with this block, before Log takes the same mutex.
            std::lock_guard lock(state.mutex);
            state.pipelines[displayId] = std::move(write);
            call.status = NVAPI_OK;
        }
    } else {
        // Gives settings alone and leaves the caller's version, size and pointer as they were. A
        // display with nothing set yet reads as all zeros, since a fresh record is zero-filled.
        NvColorPipelineWrite last = NvApiLastColorPipeline(displayId);
        std::memcpy(record->settings, last.record.data() + offsetof(NV_COLOR_PIPELINE, settings),
                    sizeof record->settings);
        call.gpu = gpu;
        call.status = NVAPI_OK;
    }
    return Log(std::move(call));
}

// This wrapper and the next bind the id, giving each entry a plain function address with the two
// arguments its caller passes.
NvAPI_Status ColorPipelineSet(NvU32 displayId, NV_COLOR_PIPELINE* record)
{
    return ColorPipeline(NvApiId::ColorPipelineSet, displayId, record);
}

NvAPI_Status ColorPipelineGet(NvU32 displayId, NV_COLOR_PIPELINE* record)
{
    return ColorPipeline(NvApiId::ColorPipelineGet, displayId, record);
}

// An unknown id and one marked absent both answer null, so a caller can't tell them apart. Marking
// an id absent affects later lookups only; a pointer already handed out keeps working.
void* QueryInterface(NvU32 id)
{
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        if (state.absent.contains(id)) {
            return nullptr;
        }
    }
    switch (id) {
    // The signature is lost in the cast, so the caller must convert each pointer back to exactly
    // the type of that entry.
    case NvApiId::Initialize: return reinterpret_cast<void*>(&Initialize);
    case NvApiId::Unload: return reinterpret_cast<void*>(&Unload);
    case NvApiId::EnumPhysicalGPUs: return reinterpret_cast<void*>(&EnumPhysicalGPUs);
    case NvApiId::GPU_GetEDID: return reinterpret_cast<void*>(&GetEdid);
    case NvApiId::I2CWrite: return reinterpret_cast<void*>(&I2cWrite);
    case NvApiId::I2CRead: return reinterpret_cast<void*>(&I2cRead);
    case NvApiId::DISP_GetDisplayConfig: return reinterpret_cast<void*>(&GetDisplayConfig);
    case NvApiId::SYS_GetDisplayIdFromGpuAndOutputId: return reinterpret_cast<void*>(&DisplayIdFromGpuAndOutput);
    case NvApiId::ColorPipelineSet: return reinterpret_cast<void*>(&ColorPipelineSet);
    case NvApiId::ColorPipelineGet: return reinterpret_cast<void*>(&ColorPipelineGet);
    default: return nullptr;
    }
}

} // namespace

void InstallNvApiModule()
{
    if (IsModuleRegistered("nvapi64.dll", LoadScope::SystemFolder)) {
        return;
    }
    // The query function is the sole export; the other entries are reached through it and not by
    // name.
    RegisterModule(SimulatedModule{"nvapi64.dll", LoadScope::SystemFolder,
                                   {{"nvapi_QueryInterface", ToFarProc(&QueryInterface)}}, {}});
}

// Returns a copy, so the caller can walk it while further calls are logged.
std::vector<NvApiCall> NvApiCallLog()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.log;
}

// GPU 1, connector 3 gives 0x80000103. The connector must stay below 256 or it would run into the
// GPU bits; the callers here pass 0 to 31. The top bit keeps an id from being 0.
NvU32 NvApiDisplayId(int gpu, int connector)
{
    return 0x80000000u | (static_cast<NvU32>(gpu) << 8) | static_cast<NvU32>(connector);
}

NvColorPipelineWrite NvApiLastColorPipeline(NvU32 displayId)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto it = state.pipelines.find(displayId);
    return it == state.pipelines.end() ? NvColorPipelineWrite{} : it->second;
}

void SetNvApiEntryAbsentForTest(NvU32 id, bool absent)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (absent) {
        state.absent.insert(id);
    } else {
        state.absent.erase(id);
    }
}

void SetNvApiEntryStatusForTest(NvU32 id, NvAPI_Status status)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // NVAPI_OK cannot be forced: it drops the override and the entry goes back to doing its real
    // work.
    if (status == NVAPI_OK) {
        state.statuses.erase(id);
    } else {
        state.statuses[id] = status;
    }
}

} // namespace Platform
