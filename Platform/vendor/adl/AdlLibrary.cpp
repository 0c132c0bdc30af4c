/*
 * Simulates the AMD display library in-process, answering its calls from the current simulated
 * machine instead of a driver. Installation registers a module under both library file names,
 * whose function table points at the local entry functions. Nearly every simulated entry takes the
 * same path: it starts a call record, lets the test knobs raise a fault or force a status,
 * otherwise validates and does its work, and finally logs the record and returns its status. The
 * allocator, log, knobs, display settings and any map configuration set by a program live in one
 * mutex-guarded state that a process reset clears. A program has to call the create entry first,
 * because the entries that hand out arrays need the allocator it supplies.
 */
#include "Platform/vendor/adl/AdlLibrary.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/display/DdcCiBus.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/modules/ModuleLoader.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>

namespace Platform {

namespace {

constexpr std::uint32_t kAmdVendor = 0x1002;
constexpr std::size_t kEdidBlock = 128;

// What the set entries store and the get entries read back for one display. None of it reaches the
// simulated machine, so a changed gamut or ramp shows only through these entries and the log.
struct DisplayState {
    ADLGamutData gamut;
    ADLRegamma regamma;
    ADLRegammaR1 regammaR1;
    // Holds only types that have been set; a type that is missing reads as 50.
    std::map<int, int> colors; // type -> current
    int temperatureSource = 0;
};

struct LibraryState {
    // Not recursive, and taken separately by Log, Forced, Created and Allocate. Code that holds it
    // must not call any of these, or it would deadlock.
    std::mutex mutex;
    // Doubles as the "created" flag: null before the create entry and again after the destroy
    // entry.
    ADL_MAIN_MALLOC_CALLBACK allocate = nullptr;
    std::vector<AdlCall> log;
    std::map<std::pair<std::string, int>, int> statuses; // (entry, adapter or -1) -> status
    // The transparent comparison lets a string_view be looked up without building a string first.
    std::set<std::string, std::less<>> faults;
    // Empty until a program sets a configuration. From then until a reset, it replaces the maps
    // derived from the machine.
    std::optional<std::pair<std::vector<ADLDisplayMap>, std::vector<ADLDisplayTarget>>> setMaps;
    // Keyed by library adapter and connector as the caller passed them. A monitor reached through
    // two adapters of the same GPU thus has two separate sets of settings.
    std::map<std::pair<int, int>, DisplayState> displays;
};

LibraryState& State()
{
    // Built on first use, which the language makes safe across threads. The reset hook is
    // registered in the same way, once, with the comma expression only there to give the static a
    // value to hold.
    static LibraryState state;
    static const bool registered = (RegisterProcessReset([] {
        // The members are cleared one by one because the mutex makes the struct unassignable. A
        // new member needs its own line here, or it would survive a reset.
        std::lock_guard lock(state.mutex);
        state.allocate = nullptr;
        state.log.clear();
        state.statuses.clear();
        state.faults.clear();
        state.setMaps.reset();
        state.displays.clear();
    }), true);
    (void)registered;
    return state;
}

// A library adapter: one desktop source of an AMD GPU.
struct Source {
    // Points into the machine the list was built from, so the caller must keep that machine alive
    // for as long as it uses the list.
    const MachineAdapter* gpu = nullptr;
    std::size_t output = 0;
};

// The position in this list is the adapter index programs see. An AMD GPU with two outputs, a GPU
// of another vendor and an AMD GPU with one output give indices 0 and 1 for the first and 2 for
// the last. Outputs count whether or not they are attached to the desktop, so attaching one
// doesn't renumber the others.
std::vector<Source> Sources(const SimulatedMachine& machine)
{
    std::vector<Source> sources;
    for (const auto& adapter : machine.adapters) {
        if (adapter.vendorId == kAmdVendor && !adapter.software) {
            for (std::size_t o = 0; o < adapter.outputs.size(); ++o) {
                sources.push_back({&adapter, o});
            }
        }
    }
    return sources;
}

// Compares the GPU by address, so `gpu` has to come from the same machine object as the list.
// Gives -1 when there is no match.
int SourceIndexOf(const std::vector<Source>& sources, const MachineAdapter* gpu, std::size_t output)
{
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (sources[i].gpu == gpu && sources[i].output == output) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Carries everything the entries need about one monitor. `monitor` points into the machine, while
// `target` names the monitor by device name and position for the DDC/CI bus.
struct Monitor {
    const MachineMonitor* monitor = nullptr;
    DdcTarget target;
    int connector = 0;
    int source = 0; // library adapter of its source
    bool mapped = false;
};

// The monitors of the GPU behind a library adapter.
std::vector<Monitor> MonitorsOfGpu(const std::vector<Source>& sources, int adapter)
{
    // An index out of range gives an empty list, so FindMonitor needs no range check and simply
    // finds nothing.
    std::vector<Monitor> found;
    if (adapter < 0 || static_cast<std::size_t>(adapter) >= sources.size()) {
        return found;
    }
    // All outputs of the GPU are walked, not just the one behind `adapter`. Each adapter of a GPU
    // therefore reports the same monitors, and `source` tells which adapter each one belongs to.
    const MachineAdapter& gpu = *sources[static_cast<std::size_t>(adapter)].gpu;
    for (std::size_t o = 0; o < gpu.outputs.size(); ++o) {
        const auto& output = gpu.outputs[o];
        for (std::size_t m = 0; m < output.monitors.size(); ++m) {
            const auto& monitor = output.monitors[m];
            if (!monitor.attached) {
                // Skipped after `m` has been counted, so the DdcTarget keeps the monitor's
                // position among all monitors of the output. If monitor 0 is detached, monitor 1
                // is still addressed as 1.
                continue;
            }
            found.push_back({&monitor, DdcTarget{output.deviceName, m}, gpu.ConnectorOf(o, m),
                             SourceIndexOf(sources, &gpu, o), output.attachedToDesktop && monitor.active});
        }
    }
    return found;
}

// `display` is a connector number, as handed out in the display identities, not a position in the
// list.
std::optional<Monitor> FindMonitor(const std::vector<Source>& sources, int adapter, int display)
{
    for (const auto& monitor : MonitorsOfGpu(sources, adapter)) {
        if (monitor.connector == display) {
            return monitor;
        }
    }
    return std::nullopt;
}

// Entries without an adapter or display keep -1 there. For the adapter, -1 is also the key of a
// status forced for any adapter, so such entries find only that kind.
AdlCall Begin(std::string entry, int adapter = -1, int display = -1)
{
    AdlCall call;
    call.entry = std::move(entry);
    call.adapter = adapter;
    call.display = display;
    return call;
}

// The last step of the simulated entries: what is logged and what the program receives are the
// same status. It takes the mutex itself, so an entry must have released its own lock by then.
int Log(AdlCall call)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Read before the record is moved into the log.
    const int status = call.status;
    state.log.push_back(std::move(call));
    return status;
}

// The knobs: a fault is raised, a forced status is answered.
std::optional<int> Forced(AdlCall& call)
{
    auto& state = State();
    std::unique_lock lock(state.mutex);
    // A fault goes before a forced status. The call is logged here because the exception skips the
    // entry's own Log at the end.
    if (state.faults.contains(call.entry)) {
        state.log.push_back(call);
        lock.unlock();
        throw std::runtime_error("simulated fault in " + call.entry);
    }
    // A status forced for this very adapter wins over one forced for any adapter, which is tried
    // second.
    auto it = state.statuses.find({call.entry, call.adapter});
    if (it == state.statuses.end()) {
        it = state.statuses.find({call.entry, -1});
    }
    if (it == state.statuses.end()) {
        return std::nullopt;
    }
    // Written into the record too, since entries ignore the returned value and pass on what the
    // record holds. A returned value is never ADL_OK, because setting that status removes the
    // knob.
    call.status = it->second;
    return it->second;
}

// Gets zeroed memory from the program's callback; it belongs to the program, and nothing here
// frees it. Null means no allocator, a failed callback or a count of zero, so callers must compare
// with their own count to tell failure from an empty result.
template <class T>
T* Allocate(std::size_t count)
{
    ADL_MAIN_MALLOC_CALLBACK allocate = nullptr;
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        // Copied out so that the callback, which is the program's code, runs without the mutex
        // held.
        allocate = state.allocate;
    }
    if (!allocate || count == 0) {
        return nullptr;
    }
    void* memory = allocate(static_cast<int>(count * sizeof(T)));
    if (!memory) {
        return nullptr;
    }
    std::memset(memory, 0, count * sizeof(T));
    return static_cast<T*>(memory);
}

// Cuts text that is too long and always leaves a terminator, since the buffer is cleared first and
// at most size - 1 bytes are copied: 300 characters into 256 bytes keep the first 255. `size` must
// be at least 1, or the subtraction wraps around.
void CopyText(char* out, std::size_t size, const std::string& text)
{
    std::memset(out, 0, size);
    std::memcpy(out, text.data(), std::min(text.size(), size - 1));
}

int MainControlCreate(ADL_MAIN_MALLOC_CALLBACK allocate, int)
{
    AdlCall call = Begin("ADL_Main_Control_Create");
    if (!Forced(call)) {
        if (!allocate) {
            call.status = ADL_ERR_NULL_POINTER;
        } else {
            auto& state = State();
            // Held only to the end of this block, which matters because Log below locks the same
            // mutex. A second create simply replaces the allocator.
            std::lock_guard lock(state.mutex);
            state.allocate = allocate;
        }
    }
    return Log(std::move(call));
}

// Drops only the allocator. Display settings, a set map configuration and the log stay until the
// process reset.
int MainControlDestroy()
{
    AdlCall call = Begin("ADL_Main_Control_Destroy");
    if (!Forced(call)) {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        state.allocate = nullptr;
    }
    return Log(std::move(call));
}

// A snapshot: the lock is gone on return, so another thread may destroy the library right after.
bool Created()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.allocate != nullptr;
}

int NumberOfAdaptersGet(int* count)
{
    AdlCall call = Begin("ADL_Adapter_NumberOfAdapters_Get");
    if (!Forced(call)) {
        if (!count) {
            call.status = ADL_ERR_NULL_POINTER;
        } else if (!Created()) {
            call.status = ADL_ERR_NOT_INIT;
        } else {
            *count = static_cast<int>(Sources(*CurrentMachine()).size());
        }
    }
    return Log(std::move(call));
}

int AdapterInfoGet(AdapterInfo* info, int byteSize)
{
    AdlCall call = Begin("ADL_Adapter_AdapterInfo_Get");
    if (!Forced(call)) {
        // Kept in a local because the sources point into it; as a temporary it could be gone
        // before the loop reads them.
        const auto machine = CurrentMachine();
        const auto sources = Sources(*machine);
        if (!info || byteSize < 0) {
            call.status = ADL_ERR_NULL_POINTER;
        } else if (static_cast<std::size_t>(byteSize) < sources.size() * sizeof(AdapterInfo)) {
            call.status = ADL_ERR_INVALID_PARAM;
        } else {
            for (std::size_t i = 0; i < sources.size(); ++i) {
                AdapterInfo& entry = info[i];
                entry.size = sizeof(AdapterInfo);
                entry.adapterIndex = static_cast<int>(i);
                entry.vendorId = static_cast<int>(sources[i].gpu->vendorId);
                entry.present = 1;
                CopyText(entry.adapterName, sizeof entry.adapterName, sources[i].gpu->description);
                CopyText(entry.displayName, sizeof entry.displayName, sources[i].gpu->outputs[sources[i].output].deviceName);
            }
        }
    }
    return Log(std::move(call));
}

// Lists the monitors of the whole GPU, so a program has to look at the adapter index in each
// displayId to pick those of the adapter it asked for.
int DisplayInfoGet(int adapter, int* count, ADLDisplayInfo** info, int)
{
    AdlCall call = Begin("ADL_Display_DisplayInfo_Get", adapter);
    if (!Forced(call)) {
        const auto machine = CurrentMachine();
        const auto sources = Sources(*machine);
        if (!count || !info) {
            call.status = ADL_ERR_NULL_POINTER;
        } else if (adapter < 0 || static_cast<std::size_t>(adapter) >= sources.size()) {
            call.status = ADL_ERR_INVALID_ADL_IDX;
        } else {
            const auto monitors = MonitorsOfGpu(sources, adapter);
            *count = static_cast<int>(monitors.size());
            *info = Allocate<ADLDisplayInfo>(monitors.size());
            // Null is an error only if there was something to return. A GPU without monitors
            // answers ADL_OK with a count of 0 and a null array.
            if (!*info && !monitors.empty()) {
                call.status = ADL_ERR_NOT_INIT;
            }
            // The test on *info keeps the loop from running after a failed allocation, when the
            // count has already been written.
            for (std::size_t i = 0; *info && i < monitors.size(); ++i) {
                ADLDisplayInfo& entry = (*info)[i];
                entry.displayId = {monitors[i].connector, monitors[i].connector, monitors[i].source, monitors[i].source};
                CopyText(entry.displayName, sizeof entry.displayName, monitors[i].monitor->model);
                CopyText(entry.manufacturerName, sizeof entry.manufacturerName, monitors[i].monitor->pnpId);
                entry.displayType = monitors[i].monitor->internal ? 1 : 2;
                entry.connector = monitors[i].connector;
                entry.infoMask = ADL_DISPLAY_CONNECTED | ADL_DISPLAY_MAPPED;
                entry.infoValue = ADL_DISPLAY_CONNECTED | (monitors[i].mapped ? ADL_DISPLAY_MAPPED : 0);
            }
        }
    }
    return Log(std::move(call));
}

int EdidDataGet(int adapter, int display, ADLDisplayEDIDData* data)
{
    AdlCall call = Begin("ADL_Display_EdidData_Get", adapter, display);
    // Recorded before any validation, so the log shows the requested block even for a refused
    // call; -1 stands for a null record.
    call.option = data ? data->blockIndex : -1;
    if (!Forced(call)) {
        const auto machine = CurrentMachine();
        const auto monitor = FindMonitor(Sources(*machine), adapter, display);
        if (!data || data->size != static_cast<int>(sizeof(ADLDisplayEDIDData)) || data->blockIndex < 0) {
            call.status = ADL_ERR_INVALID_PARAM;
        } else if (!monitor) {
            call.status = ADL_ERR_INVALID_ADL_IDX;
        } else {
            const auto& edid = monitor->monitor->edid;
            const std::size_t start = static_cast<std::size_t>(data->blockIndex) * kEdidBlock;
            // The block must lie wholly inside the EDID. With 256 bytes, block 1 starts at 128 and
            // fits, while block 2 starts at 256 and gives ADL_ERR. A program can read blocks until
            // that status to find the end.
            if (start + kEdidBlock > edid.size()) {
                call.status = ADL_ERR;
            } else {
                std::memset(data->edidData, 0, sizeof data->edidData);
                std::memcpy(data->edidData, edid.data() + start, kEdidBlock);
                data->edidSize = static_cast<int>(kEdidBlock);
            }
        }
    }
    return Log(std::move(call));
}

// One entry serves both directions, told apart by what is sent. The read address alone asks for a
// read into `receive`; anything else is a write whose first byte is the address and whose
// remaining bytes are the data, so five bytes sent make a four-byte write. `option` is logged but
// doesn't affect the result.
int DdcBlockAccessGet(int adapter, int display, int option, int, int sendLength, char* send, int* receiveLength,
                      char* receive)
{
    AdlCall call = Begin("ADL_Display_DDCBlockAccess_Get", adapter, display);
    call.option = option;
    if (send && sendLength > 0) {
        call.sent.assign(send, send + sendLength);
    }
    call.receiveLength = receiveLength ? *receiveLength : 0;
    if (!Forced(call)) {
        const auto machine = CurrentMachine();
        const auto monitor = FindMonitor(Sources(*machine), adapter, display);
        if (!send || sendLength < 1 || (call.receiveLength > 0 && !receive)) {
            call.status = ADL_ERR_NULL_POINTER;
        } else if (!monitor) {
            // The cast matters where plain char is signed: an address of 0x80 or more would
            // otherwise compare as a negative number.
            call.status = ADL_ERR_INVALID_ADL_IDX;
        } else if (static_cast<unsigned char>(send[0]) == kDdcReadAddress && sendLength == 1) {
            std::span<BYTE> into(reinterpret_cast<BYTE*>(receive), static_cast<std::size_t>(std::max(call.receiveLength, 0)));
            call.status = DdcCiRead(monitor->target, kDdcReadAddress, into) ? ADL_OK : ADL_ERR;
        } else {
            const std::span<const BYTE> bytes(reinterpret_cast<const BYTE*>(send) + 1, static_cast<std::size_t>(sendLength - 1));
            call.status = DdcCiWrite(monitor->target, static_cast<BYTE>(send[0]), bytes) ? ADL_OK : ADL_ERR;
        }
    }
    return Log(std::move(call));
}

// The same bus as the DDC block entry, but direction, address and data come from separate fields.
// In the log, `display` holds the payload's line and `option` its speed.
int WriteAndReadI2CLargePayload(int adapter, ADLI2CLargePayload* payload)
{
    AdlCall call = Begin("ADL_Display_WriteAndReadI2CLargePayload", adapter, payload ? payload->line : -1);
    if (payload && payload->data && payload->dataSize > 0 && payload->action == ADL_DL_I2C_ACTIONWRITE) {
        // Copied up front, so the log holds the bytes even if the write is then refused or forced
        // to fail.
        call.sent.assign(payload->data, payload->data + payload->dataSize);
    }
    call.receiveLength = payload && payload->action == ADL_DL_I2C_ACTIONREAD ? payload->dataSize : 0;
    call.option = payload ? payload->speed : 0;
    if (!Forced(call)) {
        const auto machine = CurrentMachine();
        // The payload's line names the monitor by its connector.
        const auto monitor = payload ? FindMonitor(Sources(*machine), adapter, payload->line) : std::nullopt;
        if (!payload || payload->size != static_cast<int>(sizeof(ADLI2CLargePayload)) || payload->dataSize < 0 ||
            (payload->dataSize > 0 && !payload->data)) {
            call.status = ADL_ERR_INVALID_PARAM;
        } else if (!monitor) {
            call.status = ADL_ERR_INVALID_ADL_IDX;
        } else if (payload->action == ADL_DL_I2C_ACTIONREAD) {
            std::span<BYTE> into(payload->data, static_cast<std::size_t>(payload->dataSize));
            call.status = DdcCiRead(monitor->target, static_cast<BYTE>(payload->address), into) ? ADL_OK : ADL_ERR;
        } else if (payload->action == ADL_DL_I2C_ACTIONWRITE) {
            std::span<const BYTE> bytes(payload->data, static_cast<std::size_t>(payload->dataSize));
            call.status = DdcCiWrite(monitor->target, static_cast<BYTE>(payload->address), bytes) ? ADL_OK : ADL_ERR;
        } else {
            call.status = ADL_ERR_INVALID_PARAM;
        }
    }
    return Log(std::move(call));
}

// One map per desktop source with monitors, its monitors the targets.
std::pair<std::vector<ADLDisplayMap>, std::vector<ADLDisplayTarget>> MachineMaps(const SimulatedMachine& machine)
{
    std::vector<ADLDisplayMap> maps;
    std::vector<ADLDisplayTarget> targets;
    const auto sources = Sources(machine);
    for (std::size_t s = 0; s < sources.size(); ++s) {
        const auto& output = sources[s].gpu->outputs[sources[s].output];
        // Besides leaving out unused outputs, this guarantees at least one target per map, which
        // the displayId taken from the first target below relies on.
        if (!output.attachedToDesktop || output.monitors.empty()) {
            continue;
        }
        ADLDisplayMap map;
        map.displayMapIndex = static_cast<int>(maps.size());
        map.displayMode.adapterIndex = static_cast<int>(s);
        // Taken before this map's targets are appended, so it marks where they begin. Two monitors
        // on the first source and one on the second give map 0 first index 0 and count 2, and map
        // 1 first index 2 and count 1.
        map.firstDisplayTargetArrayIndex = static_cast<int>(targets.size());
        for (std::size_t m = 0; m < output.monitors.size(); ++m) {
            ADLDisplayTarget target;
            const int connector = sources[s].gpu->ConnectorOf(sources[s].output, m);
            target.displayId = {connector, connector, static_cast<int>(s), static_cast<int>(s)};
            target.displayMapIndex = map.displayMapIndex;
            target.displayTargetMask = 15;
            targets.push_back(target);
        }
        map.displayMode.displayId = targets[static_cast<std::size_t>(map.firstDisplayTargetArrayIndex)].displayId;
        map.numDisplayTarget = static_cast<int>(output.monitors.size());
        map.displayMapMask = 15;
        map.displayMapValue = output.monitors.size() > 1 ? ADL_DISPLAYMAP_CLONE : ADL_DISPLAYMAP_SINGLE;
        maps.push_back(map);
    }
    return {maps, targets};
}

// Returns the configuration last set by a program, or else the one derived from the machine. The
// adapter is checked for range but doesn't filter the result, so every valid adapter gets the
// complete list.
int DisplayMapConfigGet(int adapter, int* mapCount, ADLDisplayMap** maps, int* targetCount, ADLDisplayTarget** targets,
                        int options)
{
    AdlCall call = Begin("ADL_Display_DisplayMapConfig_Get", adapter);
    call.option = options;
    if (!Forced(call)) {
        std::optional<std::pair<std::vector<ADLDisplayMap>, std::vector<ADLDisplayTarget>>> set;
        {
            auto& state = State();
            std::lock_guard lock(state.mutex);
            // Copied inside a small scope so the mutex is free again before Allocate and Log take
            // it.
            set = state.setMaps;
        }
        const auto current = set ? *set : MachineMaps(*CurrentMachine());
        if (!mapCount || !maps || !targetCount || !targets) {
            call.status = ADL_ERR_NULL_POINTER;
        } else if (adapter < 0 || static_cast<std::size_t>(adapter) >= Sources(*CurrentMachine()).size()) {
            call.status = ADL_ERR_INVALID_ADL_IDX;
        } else {
            *maps = Allocate<ADLDisplayMap>(current.first.size());
            *targets = Allocate<ADLDisplayTarget>(current.second.size());
            // The counts are written only when both arrays are there, so after this status they
            // still hold what the caller put in them.
            if ((!*maps && !current.first.empty()) || (!*targets && !current.second.empty())) {
                call.status = ADL_ERR_NOT_INIT;
            } else {
                std::copy(current.first.begin(), current.first.end(), *maps);
                std::copy(current.second.begin(), current.second.end(), *targets);
                *mapCount = static_cast<int>(current.first.size());
                *targetCount = static_cast<int>(current.second.size());
                call.maps = current.first;
                call.targets = current.second;
            }
        }
    }
    return Log(std::move(call));
}

// Stores the maps and targets for later reads and leaves the machine as it is. The indices linking
// the two arrays aren't checked, and the adapter is only logged.
int DisplayMapConfigSet(int adapter, int mapCount, ADLDisplayMap* maps, int targetCount, ADLDisplayTarget* targets)
{
    AdlCall call = Begin("ADL_Display_DisplayMapConfig_Set", adapter);
    if (maps && mapCount > 0) {
        call.maps.assign(maps, maps + mapCount);
    }
    if (targets && targetCount > 0) {
        call.targets.assign(targets, targets + targetCount);
    }
    if (!Forced(call)) {
        // Tests the copies, which covers null pointers and counts of zero or less in one go.
        if (call.maps.empty() || call.targets.empty()) {
            call.status = ADL_ERR_INVALID_PARAM;
        } else {
            auto& state = State();
            std::lock_guard lock(state.mutex);
            state.setMaps = std::pair(call.maps, call.targets);
        }
    }
    return Log(std::move(call));
}

// Answers 0 when no source is marked primary; if several are, the last one wins, as the loop
// doesn't stop at a match.
int AdapterPrimaryGet(int* adapter)
{
    AdlCall call = Begin("ADL_Adapter_Primary_Get");
    if (!Forced(call)) {
        if (!adapter) {
            call.status = ADL_ERR_NULL_POINTER;
        } else {
            const auto machine = CurrentMachine();
            const auto sources = Sources(*machine);
            *adapter = 0;
            for (std::size_t s = 0; s < sources.size(); ++s) {
                if (sources[s].gpu->outputs[sources[s].output].primary) {
                    *adapter = static_cast<int>(s);
                }
            }
        }
    }
    return Log(std::move(call));
}

// Runs `change` on the display's kept state; INVALID_ADL_IDX without such a display.
template <class Change>
int WithDisplay(AdlCall& call, const void* pointer, Change change)
{
    // Comes before the pointer check, so a forced status is returned even for a null argument and
    // `change` doesn't run.
    if (auto forced = Forced(call)) {
        return *forced;
    }
    const auto machine = CurrentMachine();
    if (!pointer) {
        return call.status = ADL_ERR_NULL_POINTER;
    }
    if (!FindMonitor(Sources(*machine), call.adapter, call.display)) {
        return call.status = ADL_ERR_INVALID_ADL_IDX;
    }
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Runs `change` with the mutex held, so it must not call Log, Allocate or anything else that
    // locks the state. The first use of a display creates its settings with their defaults.
    return call.status = change(state.displays[{call.adapter, call.display}]);
}

int GamutCaps(int adapter, int display, int reference, ADLGamutInfo* info)
{
    AdlCall call = Begin("ADL_Display_Gamut_Caps", adapter, display);
    call.option = reference;
    // The capabilities are the same for each display, but going through WithDisplay still rejects
    // a null pointer or an unknown display.
    WithDisplay(call, info, [&](DisplayState&) {
        info->supportedGamutSpace = 0x3;
        info->supportedWhitePoint = 0x3;
        return ADL_OK;
    });
    return Log(std::move(call));
}

int GamutGet(int adapter, int display, int reference, ADLGamutData* data)
{
    AdlCall call = Begin("ADL_Display_Gamut_Get", adapter, display);
    call.option = reference;
    WithDisplay(call, data, [&](DisplayState& kept) {
        // `feature` belongs to the caller: it is saved across the copy of the whole record and put
        // back, so the stored feature is never returned.
        const int feature = data->feature;
        *data = kept.gamut;
        data->feature = feature;
        return ADL_OK;
    });
    return Log(std::move(call));
}

int GamutSet(int adapter, int display, int reference, const ADLGamutData* data)
{
    AdlCall call = Begin("ADL_Display_Gamut_Set", adapter, display);
    call.option = reference;
    WithDisplay(call, data, [&](DisplayState& kept) {
        kept.gamut = *data;
        return ADL_OK;
    });
    return Log(std::move(call));
}

// Picks the stored record by type, which lets one template serve both ramp forms. They are kept
// apart: setting one leaves the other unchanged.
template <class Record>
Record& Kept(DisplayState& kept);
template <>
ADLRegamma& Kept<ADLRegamma>(DisplayState& kept) { return kept.regamma; }
template <>
ADLRegammaR1& Kept<ADLRegammaR1>(DisplayState& kept) { return kept.regammaR1; }

// The whole record is copied in either direction, including the feature and the tail, so a read
// gives back exactly what was last set.
template <class Record>
int RegammaAccess(const char* entry, bool set, int adapter, int display, Record* ramp)
{
    AdlCall call = Begin(entry, adapter, display);
    WithDisplay(call, ramp, [&](DisplayState& kept) {
        if (set) {
            Kept<Record>(kept) = *ramp;
            // Logs the ramp's bytes in memory order. `ramp` is an array inside the record, so
            // sizeof gives all 1536 bytes and not the size of a pointer.
            call.sent.assign(reinterpret_cast<const unsigned char*>(ramp->ramp),
                             reinterpret_cast<const unsigned char*>(ramp->ramp) + sizeof ramp->ramp);
        } else {
            *ramp = Kept<Record>(kept);
        }
        return ADL_OK;
    });
    return Log(std::move(call));
}

int RegammaGet(int adapter, int display, ADLRegamma* ramp) { return RegammaAccess("ADL_Display_Regamma_Get", false, adapter, display, ramp); }
int RegammaSet(int adapter, int display, ADLRegamma* ramp) { return RegammaAccess("ADL_Display_Regamma_Set", true, adapter, display, ramp); }
int RegammaR1Get(int adapter, int display, ADLRegammaR1* ramp)
{
    return RegammaAccess("ADL_Display_RegammaR1_Get", false, adapter, display, ramp);
}
int RegammaR1Set(int adapter, int display, ADLRegammaR1* ramp)
{
    return RegammaAccess("ADL_Display_RegammaR1_Set", true, adapter, display, ramp);
}

int ColorGet(int adapter, int display, int type, int* current, int* defaultValue, int* minimum, int* maximum, int* step)
{
    AdlCall call = Begin("ADL_Display_Color_Get", adapter, display);
    call.option = type;
    const bool all = current && defaultValue && minimum && maximum && step;
    // WithDisplay checks a single pointer, so null is passed on if any of the five is missing and
    // none of them is written.
    WithDisplay(call, all ? current : nullptr, [&](DisplayState& kept) {
        const auto it = kept.colors.find(type);
        *current = it == kept.colors.end() ? 50 : it->second;
        *defaultValue = 50;
        *minimum = 0;
        *maximum = 100;
        *step = 1;
        return ADL_OK;
    });
    return Log(std::move(call));
}

int ColorSet(int adapter, int display, int type, int value)
{
    AdlCall call = Begin("ADL_Display_Color_Set", adapter, display);
    call.option = type;
    // The record has no field for a value, so the log carries it here.
    call.receiveLength = value;
    // There is no caller pointer to check; the address of the local value just satisfies the null
    // check.
    WithDisplay(call, &value, [&](DisplayState& kept) {
        // The same limits as ColorGet reports: 0 and 100 are accepted, -1 and 101 refused, and a
        // refused value leaves the stored one alone.
        if (value < 0 || value > 100) {
            return ADL_ERR_INVALID_PARAM;
        }
        kept.colors[type] = value;
        return ADL_OK;
    });
    return Log(std::move(call));
}

int ColorCapsGet(int adapter, int display, int* caps, int* valid)
{
    AdlCall call = Begin("ADL_Display_ColorCaps_Get", adapter, display);
    WithDisplay(call, caps && valid ? caps : nullptr, [&](DisplayState&) {
        *caps = *valid = 0x1 | 0x2 | ADL_COLOR_CAPS_SATURATION;
        return ADL_OK;
    });
    return Log(std::move(call));
}

// Reads 0 until a source has been set for this adapter and display.
int ColorTemperatureSourceGet(int adapter, int display, int* source)
{
    AdlCall call = Begin("ADL_Display_ColorTemperatureSource_Get", adapter, display);
    WithDisplay(call, source, [&](DisplayState& kept) {
        *source = kept.temperatureSource;
        return ADL_OK;
    });
    return Log(std::move(call));
}

int ColorTemperatureSourceSet(int adapter, int display, int source)
{
    AdlCall call = Begin("ADL_Display_ColorTemperatureSource_Set", adapter, display);
    call.option = source;
    WithDisplay(call, &source, [&](DisplayState& kept) {
        kept.temperatureSource = source;
        return ADL_OK;
    });
    return Log(std::move(call));
}

// Entries no program calls: present, never supported.
int NotSupported() { return ADL_ERR_NOT_SUPPORTED; }

std::map<std::string, FARPROC> Entries()
{
    std::map<std::string, FARPROC> entries;
    // Every known name first gets the stub, so all of them resolve. Calls that stay on the stub
    // aren't logged, and the status and fault knobs don't reach them.
    for (std::string_view name : kAdlEntryNames) {
        entries.emplace(std::string(name), ToFarProc(&NotSupported));
    }
    // ToFarProc drops the function type, so the compiler can't compare these with the forms in
    // namespace Adl. A changed signature here has to be matched there by hand.
    const std::pair<const char*, FARPROC> simulated[] = {
        {"ADL_Main_Control_Create", ToFarProc(&MainControlCreate)},
        {"ADL_Main_Control_Destroy", ToFarProc(&MainControlDestroy)},
        {"ADL_Adapter_NumberOfAdapters_Get", ToFarProc(&NumberOfAdaptersGet)},
        {"ADL_Adapter_AdapterInfo_Get", ToFarProc(&AdapterInfoGet)},
        {"ADL_Display_DisplayInfo_Get", ToFarProc(&DisplayInfoGet)},
        {"ADL_Display_EdidData_Get", ToFarProc(&EdidDataGet)},
        {"ADL_Display_DDCBlockAccess_Get", ToFarProc(&DdcBlockAccessGet)},
        {"ADL_Display_WriteAndReadI2CLargePayload", ToFarProc(&WriteAndReadI2CLargePayload)},
        {"ADL_Display_DisplayMapConfig_Get", ToFarProc(&DisplayMapConfigGet)},
        {"ADL_Display_DisplayMapConfig_Set", ToFarProc(&DisplayMapConfigSet)},
        {"ADL_Adapter_Primary_Get", ToFarProc(&AdapterPrimaryGet)},
        {"ADL_Display_Gamut_Caps", ToFarProc(&GamutCaps)},
        {"ADL_Display_Gamut_Get", ToFarProc(&GamutGet)},
        {"ADL_Display_Gamut_Set", ToFarProc(&GamutSet)},
        {"ADL_Display_Regamma_Get", ToFarProc(&RegammaGet)},
        {"ADL_Display_Regamma_Set", ToFarProc(&RegammaSet)},
        {"ADL_Display_RegammaR1_Get", ToFarProc(&RegammaR1Get)},
        {"ADL_Display_RegammaR1_Set", ToFarProc(&RegammaR1Set)},
        {"ADL_Display_Color_Get", ToFarProc(&ColorGet)},
        {"ADL_Display_Color_Set", ToFarProc(&ColorSet)},
        {"ADL_Display_ColorCaps_Get", ToFarProc(&ColorCapsGet)},
        {"ADL_Display_ColorTemperatureSource_Get", ToFarProc(&ColorTemperatureSourceGet)},
        {"ADL_Display_ColorTemperatureSource_Set", ToFarProc(&ColorTemperatureSourceSet)},
    };
    for (const auto& [name, entry] : simulated) {
        // Assignment rather than emplace, because emplace would keep the stub already stored under
        // the name.
        entries[name] = entry;
    }
    return entries;
}

constexpr const char* kFiles[] = {"atiadlxx.dll", "atiadlxy.dll"};

} // namespace

// Can be called repeatedly: a name already registered in the system folder is left as it is. Both
// files get the same functions and so share one state, whichever of them a program loads.
void InstallAdlModule()
{
    for (const char* file : kFiles) {
        if (!IsModuleRegistered(file, LoadScope::SystemFolder)) {
            RegisterModule(SimulatedModule{file, LoadScope::SystemFolder, Entries(), {}});
        }
    }
}

// Returns a copy, so the caller can go through it while other threads keep adding calls.
std::vector<AdlCall> AdlCallLog()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.log;
}

void SetAdlEntryAbsentForTest(std::string_view entry, bool absent)
{
    for (const char* file : kFiles) {
        SetFunctionAbsentForTest(file, entry, absent);
    }
}

void SetAdlEntryStatusForTest(std::string_view entry, int status, int adapter)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const std::pair<std::string, int> key{std::string(entry), adapter};
    // ADL_OK removes the knob for exactly this key and doesn't force success. With -8 forced for
    // any adapter (-1), setting ADL_OK for adapter 0 changes nothing: the lookup for adapter 0
    // still falls back to -8.
    if (status == ADL_OK) {
        state.statuses.erase(key);
    } else {
        state.statuses[key] = status;
    }
}

void SetAdlEntryFaultForTest(std::string_view entry, bool fault)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (fault) {
        state.faults.emplace(entry);
    } else if (auto it = state.faults.find(entry); it != state.faults.end()) {
        state.faults.erase(it);
    }
}

} // namespace Platform
