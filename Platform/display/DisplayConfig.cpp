/*
 * Serves the display configuration calls from the simulated machine. Queries turn its outputs and
 * monitors into path and mode arrays, where a source is an output's index within its adapter and a
 * target is a monitor's rank within its adapter. Setting goes the other way: a configuration is
 * supplied and validated, or worked out from a topology flag, then landed on the machine and
 * announced to windows. Planned faults and the record of set calls are shared by all threads under
 * one mutex, and each public display call looks for its fault before checking its arguments.
 */
#include "Platform/display/DisplayConfig.h"

#include "Platform/display/DisplayChangeNotice.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/machine/CurrentMachine.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

namespace Platform {

namespace {

// A failure planned by a test: the status to answer and how many more calls will get it.
struct Fault {
    LONG status = 0;
    int remaining = 0;
};

// The mutex guards both containers. The machine itself is not covered by it.
struct ConfigState {
    std::mutex mutex;
    std::map<DisplayConfigFault, Fault> faults;
    std::vector<DisplayConfigCall> calls;
};

ConfigState& State()
{
    static ConfigState state;
    // Runs once, on first use. The reset takes the mutex itself, so it must not be triggered by a
    // thread that already holds it.
    static const bool registered = (RegisterProcessReset([] {
        std::lock_guard lock(state.mutex);
        state.faults.clear();
        state.calls.clear();
    }), true);
    (void)registered;
    return state;
}

// Uses up one planned failure of this call, if one is left. Planned with times = 2, the first two
// calls get the status and the third runs normally; the spent entry stays in the map and counts as
// none.
std::optional<LONG> TakeFault(DisplayConfigFault call)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    auto found = state.faults.find(call);
    if (found == state.faults.end() || found->second.remaining <= 0) {
        return std::nullopt;
    }
    --found->second.remaining;
    return found->second.status;
}

LUID LuidOf(const MachineAdapter& adapter) { return LUID{adapter.luidLow, adapter.luidHigh}; }

// Counts the adapter's monitors with a smaller id, over all its outputs. The result does not
// depend on which output a monitor sits on, so a target id still names the same monitor after Land
// has moved it. For ids a < b < c, monitor b gets 0x1000 + 1 = 0x1001.
UINT TargetIdOf(const MachineAdapter& adapter, const MachineMonitor& monitor)
{
    UINT rank = 0;
    for (const auto& output : adapter.outputs) {
        for (const auto& other : output.monitors) {
            rank += other.id < monitor.id ? 1 : 0;
        }
    }
    return 0x1000 + rank;
}

// These are the quarter turns, 90 and 270 degrees, where width and height change places; 1 is
// unrotated and 3 is upside down.
bool Portrait(int rotation) { return rotation == 2 || rotation == 4; }

UINT OutputTechnologyOf(const MachineMonitor& monitor)
{
    return monitor.internal ? DISPLAYCONFIG_OUTPUT_TECHNOLOGY_INTERNAL : DISPLAYCONFIG_OUTPUT_TECHNOLOGY_DISPLAYPORT_EXTERNAL;
}

// Paths refer to modes by their index in `modes`, so the two vectors belong together and modes may
// only be appended once paths point at them.
struct Config {
    std::vector<DISPLAYCONFIG_PATH_INFO> paths;
    std::vector<DISPLAYCONFIG_MODE_INFO> modes;
    UINT topology = 0;
};

DISPLAYCONFIG_MODE_INFO SourceMode(const LUID& luid, UINT sourceId, LONG x, LONG y, UINT width, UINT height)
{
    DISPLAYCONFIG_MODE_INFO mode;
    mode.infoType = DISPLAYCONFIG_MODE_INFO_TYPE_SOURCE;
    mode.id = sourceId;
    mode.adapterId = luid;
    mode.sourceMode.width = width;
    mode.sourceMode.height = height;
    mode.sourceMode.pixelFormat = DISPLAYCONFIG_PIXELFORMAT_32BPP;
    mode.sourceMode.position = POINT{x, y};
    return mode;
}

// Describes the machine as paths and modes, active paths first. Software adapters are left out, as
// they are in FindAdapter, so every id given out here can be looked up again. With `allPaths`, the
// remaining source and target pairs follow without modes.
Config Build(const SimulatedMachine& machine, bool allPaths)
{
    Config config;
    std::size_t sources = 0;
    bool internalOnly = true;
    for (const auto& adapter : machine.adapters) {
        if (adapter.software) {
            continue;
        }
        const LUID luid = LuidOf(adapter);
        for (std::size_t s = 0; s < adapter.outputs.size(); ++s) {
            const auto& output = adapter.outputs[s];
            if (!output.attachedToDesktop) {
                continue;
            }
            const auto width = static_cast<UINT>(output.desktop.right - output.desktop.left);
            const auto height = static_cast<UINT>(output.desktop.bottom - output.desktop.top);
            // Set by the first monitor shown on this output, so that cloned monitors share one
            // source mode. Two active monitors on the first output give modes source, target,
            // target: both paths name source mode 0, with target modes 1 and 2.
            std::optional<UINT> sourceIndex;
            for (const auto& monitor : output.monitors) {
                if (!monitor.active || !monitor.attached) {
                    continue;
                }
                if (!sourceIndex) {
                    sourceIndex = static_cast<UINT>(config.modes.size());
                    config.modes.push_back(SourceMode(luid, static_cast<UINT>(s), output.desktop.left,
                                                      output.desktop.top, width, height));
                    ++sources;
                }
                DISPLAYCONFIG_MODE_INFO target;
                target.infoType = DISPLAYCONFIG_MODE_INFO_TYPE_TARGET;
                target.id = TargetIdOf(adapter, monitor);
                target.adapterId = luid;
                auto& signal = target.targetMode.targetVideoSignalInfo;
                // The signal has the panel's own orientation, while the desktop is already turned.
                // A 1080 x 1920 desktop with rotation 2 gives an active size of 1920 x 1080; Land
                // turns it back.
                signal.activeSize = Portrait(output.rotation) ? DISPLAYCONFIG_2DREGION{height, width}
                                                              : DISPLAYCONFIG_2DREGION{width, height};
                signal.totalSize = signal.activeSize;
                signal.vSyncFreq = {static_cast<UINT>(monitor.refreshHz), 1};
                DISPLAYCONFIG_PATH_INFO path;
                path.sourceInfo = {luid, static_cast<UINT>(s), *sourceIndex, 0};
                path.targetInfo.adapterId = luid;
                path.targetInfo.id = target.id;
                // Taken before the target mode is appended, so this is the index that mode is
                // about to get.
                path.targetInfo.modeInfoIdx = static_cast<UINT>(config.modes.size());
                path.targetInfo.outputTechnology = OutputTechnologyOf(monitor);
                path.targetInfo.rotation = static_cast<UINT>(output.rotation);
                path.targetInfo.refreshRate = {static_cast<UINT>(monitor.refreshHz), 1};
                path.targetInfo.targetAvailable = TRUE;
                path.flags = DISPLAYCONFIG_PATH_ACTIVE;
                config.modes.push_back(target);
                config.paths.push_back(path);
                internalOnly = internalOnly && monitor.internal;
            }
        }
    }
    // One path is internal or external by its monitor. With more, a single source means clone and
    // several mean extend, so three monitors on two sources count as extend. Without paths it
    // stays 0.
    if (config.paths.size() == 1) {
        config.topology = internalOnly ? DISPLAYCONFIG_TOPOLOGY_INTERNAL : DISPLAYCONFIG_TOPOLOGY_EXTERNAL;
    } else if (!config.paths.empty()) {
        config.topology = sources == 1 ? DISPLAYCONFIG_TOPOLOGY_CLONE : DISPLAYCONFIG_TOPOLOGY_EXTEND;
    }
    if (!allPaths) {
        return config;
    }
    // Fixed before inactive paths are appended, so the search below compares with the active ones
    // only.
    const std::size_t active = config.paths.size();
    for (const auto& adapter : machine.adapters) {
        if (adapter.software) {
            continue;
        }
        const LUID luid = LuidOf(adapter);
        // Pairs every source of the adapter with every monitor of the same adapter, wherever that
        // monitor sits now. Two outputs with one active monitor each make 4 pairs: 2 are listed
        // already and 2 are added here.
        for (std::size_t s = 0; s < adapter.outputs.size(); ++s) {
            for (const auto& output : adapter.outputs) {
                for (const auto& monitor : output.monitors) {
                    const UINT targetId = TargetIdOf(adapter, monitor);
                    const bool shown = std::any_of(config.paths.begin(), config.paths.begin() + active, [&](const auto& p) {
                        return p.sourceInfo.adapterId == luid && p.sourceInfo.id == s && p.targetInfo.id == targetId;
                    });
                    if (shown) {
                        continue;
                    }
                    DISPLAYCONFIG_PATH_INFO path;
                    path.sourceInfo.adapterId = luid;
                    path.sourceInfo.id = static_cast<UINT>(s);
                    path.targetInfo.adapterId = luid;
                    path.targetInfo.id = targetId;
                    path.targetInfo.outputTechnology = OutputTechnologyOf(monitor);
                    // A detached monitor is still listed, but as not available.
                    path.targetInfo.targetAvailable = monitor.attached ? TRUE : FALSE;
                    config.paths.push_back(path);
                }
            }
        }
    }
    return config;
}

// Indices rather than pointers, so a place found in a const machine can also be used on one being
// changed. It holds only until a monitor is moved.
struct Location {
    std::size_t adapter = 0;
    std::size_t output = 0;
    std::size_t monitor = 0;
};

// Software adapters are never found, even by their own LUID. `index` is written only on success.
const MachineAdapter* FindAdapter(const SimulatedMachine& machine, const LUID& luid, std::size_t* index = nullptr)
{
    for (std::size_t a = 0; a < machine.adapters.size(); ++a) {
        if (!machine.adapters[a].software && LuidOf(machine.adapters[a]) == luid) {
            if (index) {
                *index = a;
            }
            return &machine.adapters[a];
        }
    }
    return nullptr;
}

// Turns a target id back into a place by computing the id of each monitor on the adapter until one
// agrees, so it follows whatever rule TargetIdOf uses.
std::optional<Location> FindTarget(const SimulatedMachine& machine, const LUID& luid, UINT targetId)
{
    std::size_t a = 0;
    const MachineAdapter* adapter = FindAdapter(machine, luid, &a);
    if (!adapter) {
        return std::nullopt;
    }
    for (std::size_t o = 0; o < adapter->outputs.size(); ++o) {
        for (std::size_t m = 0; m < adapter->outputs[o].monitors.size(); ++m) {
            if (TargetIdOf(*adapter, adapter->outputs[o].monitors[m]) == targetId) {
                return Location{a, o, m};
            }
        }
    }
    return std::nullopt;
}

// Checks what Land relies on. Bad indices, mode types, empty source sizes or rotations answer
// ERROR_INVALID_PARAMETER; paths that are well formed but do not fit the machine answer
// ERROR_BAD_CONFIGURATION. Inactive paths are ignored, whatever they contain.
LONG Validate(const SimulatedMachine& machine, const std::vector<DISPLAYCONFIG_PATH_INFO>& paths,
              const std::vector<DISPLAYCONFIG_MODE_INFO>& modes)
{
    std::vector<std::pair<std::size_t, UINT>> targets;
    for (const auto& path : paths) {
        if (!(path.flags & DISPLAYCONFIG_PATH_ACTIVE)) {
            continue;
        }
        const auto& source = path.sourceInfo;
        const auto& target = path.targetInfo;
        // The order matters: the index is compared with the size before the mode is read. A source
        // mode is required, while a target mode may be left out with the invalid index.
        if (source.modeInfoIdx >= modes.size() || modes[source.modeInfoIdx].infoType != DISPLAYCONFIG_MODE_INFO_TYPE_SOURCE ||
            modes[source.modeInfoIdx].sourceMode.width == 0 || modes[source.modeInfoIdx].sourceMode.height == 0 ||
            (target.modeInfoIdx != DISPLAYCONFIG_PATH_MODE_IDX_INVALID &&
             (target.modeInfoIdx >= modes.size() || modes[target.modeInfoIdx].infoType != DISPLAYCONFIG_MODE_INFO_TYPE_TARGET)) ||
            target.rotation < DISPLAYCONFIG_ROTATION_IDENTITY || target.rotation > DISPLAYCONFIG_ROTATION_ROTATE270) {
            return static_cast<LONG>(ERROR_INVALID_PARAMETER);
        }
        std::size_t a = 0;
        const MachineAdapter* adapter = FindAdapter(machine, source.adapterId, &a);
        const auto location = FindTarget(machine, target.adapterId, target.id);
        // Source and target must be on the same adapter, because Land picks the source output from
        // the adapter where it found the monitor.
        if (!adapter || source.id >= adapter->outputs.size() || !location || location->adapter != a ||
            !adapter->outputs[location->output].monitors[location->monitor].attached) {
            return static_cast<LONG>(ERROR_BAD_CONFIGURATION);
        }
        const std::pair<std::size_t, UINT> key{a, target.id};
        // Several paths may share a source, which is how clone is expressed, but a monitor can be
        // driven by only one of them.
        if (std::find(targets.begin(), targets.end(), key) != targets.end()) {
            return static_cast<LONG>(ERROR_BAD_CONFIGURATION);
        }
        targets.push_back(key);
    }
    // A configuration without a single active path is refused, so a set call cannot turn every
    // display off.
    return targets.empty() ? static_cast<LONG>(ERROR_BAD_CONFIGURATION) : static_cast<LONG>(ERROR_SUCCESS);
}

// Makes the checked configuration the machine's: monitors move to the sources
// their paths name, sources take their modes, everything else goes dark.
void Land(SimulatedMachine& machine, const std::vector<DISPLAYCONFIG_PATH_INFO>& paths,
          const std::vector<DISPLAYCONFIG_MODE_INFO>& modes)
{
    // Everything is cleared first, so in the loop below attachedToDesktop means that this
    // configuration has already placed the output.
    for (auto& adapter : machine.adapters) {
        for (auto& output : adapter.outputs) {
            output.attachedToDesktop = false;
            output.primary = false;
            output.desktop = RECT{};
            for (auto& monitor : output.monitors) {
                monitor.active = false;
            }
        }
    }
    for (const auto& path : paths) {
        if (!(path.flags & DISPLAYCONFIG_PATH_ACTIVE)) {
            continue;
        }
        // Looked up anew for each path, because the moves made for earlier paths shift positions.
        // Validation ran before the update, on the machine read then, so a target or source not
        // found in this one is skipped.
        const auto location = FindTarget(machine, path.targetInfo.adapterId, path.targetInfo.id);
        if (!location) {
            continue;
        }
        auto& adapter = machine.adapters[location->adapter];
        if (path.sourceInfo.id >= adapter.outputs.size()) {
            continue;
        }
        auto& from = adapter.outputs[location->output].monitors;
        // Copied out before the erase, which destroys or overwrites this element. Source and
        // destination may also be the same vector, in which case the monitor just goes to its end.
        MachineMonitor monitor = from[location->monitor];
        from.erase(from.begin() + static_cast<std::ptrdiff_t>(location->monitor));
        monitor.active = true;
        const auto& rate = path.targetInfo.refreshRate;
        // A rate with a zero part keeps the monitor's present rate and avoids dividing by zero.
        // The division drops the fraction: 59940 / 1000 is stored as 59.
        if (rate.Numerator != 0 && rate.Denominator != 0) {
            monitor.refreshHz = static_cast<int>(rate.Numerator / rate.Denominator);
        }
        auto& output = adapter.outputs[path.sourceInfo.id];
        output.monitors.push_back(std::move(monitor));
        // The first path on a source decides its position, size and rotation; further clone paths
        // only add their monitors.
        if (!output.attachedToDesktop) {
            // The desktop takes the target's size, turned as the path says.
            const auto& mode = modes[path.sourceInfo.modeInfoIdx].sourceMode;
            const int rotation = static_cast<int>(path.targetInfo.rotation);
            LONG width = static_cast<LONG>(mode.width);
            LONG height = static_cast<LONG>(mode.height);
            const UINT target = path.targetInfo.modeInfoIdx;
            // The invalid index is past the end of any real list, so it falls through to the
            // source mode's size, as do topology configurations, which contain no target modes.
            if (target < modes.size() && modes[target].infoType == DISPLAYCONFIG_MODE_INFO_TYPE_TARGET) {
                const auto& size = modes[target].targetMode.targetVideoSignalInfo.activeSize;
                width = static_cast<LONG>(Portrait(rotation) ? size.cy : size.cx);
                height = static_cast<LONG>(Portrait(rotation) ? size.cx : size.cy);
            }
            output.attachedToDesktop = true;
            // An active size of 1920 x 1080 with rotation 2 at position (1920, 0) becomes the
            // rectangle 1920, 0, 3000, 1920.
            output.desktop = RECT{mode.position.x, mode.position.y, mode.position.x + width, mode.position.y + height};
            output.rotation = rotation;
        }
    }
    for (auto& adapter : machine.adapters) {
        for (auto& output : adapter.outputs) {
            // The desktop's origin marks the primary. Returning at the first match keeps it to one
            // output.
            if (output.attachedToDesktop && output.desktop.left == 0 && output.desktop.top == 0) {
                output.primary = true;
                return;
            }
        }
    }
}

// Clone: each adapter's attached monitors on its primary (else first attached,
// else first) source. Extend: each on a source of its own, its current one when
// it has it alone. Sources are placed left to right.
Config TopologyConfig(const SimulatedMachine& machine, bool clone)
{
    Config config;
    // Runs on across adapters, so the first source placed starts at 0 and becomes primary in Land.
    // Widths of 1920 and 2560 put the sources at x = 0 and x = 1920.
    LONG x = 0;
    for (const auto& adapter : machine.adapters) {
        if (adapter.software || adapter.outputs.empty()) {
            continue;
        }
        const LUID luid = LuidOf(adapter);
        std::vector<bool> taken(adapter.outputs.size(), false);
        const auto isPrimary = [](const MachineOutput& output) { return output.primary; };
        const auto isAttached = [](const MachineOutput& output) { return output.attachedToDesktop; };
        auto chosen = std::find_if(adapter.outputs.begin(), adapter.outputs.end(), isPrimary);
        if (chosen == adapter.outputs.end()) {
            chosen = std::find_if(adapter.outputs.begin(), adapter.outputs.end(), isAttached);
        }
        const std::size_t cloneSource =
            chosen == adapter.outputs.end() ? 0 : static_cast<std::size_t>(chosen - adapter.outputs.begin());
        // Starts empty for each adapter, since a clone group cannot span adapters and each needs a
        // source mode of its own.
        std::optional<UINT> cloneMode;
        for (std::size_t o = 0; o < adapter.outputs.size(); ++o) {
            const auto& home = adapter.outputs[o];
            for (const auto& monitor : home.monitors) {
                if (!monitor.attached) {
                    continue;
                }
                std::size_t s = cloneSource;
                if (!clone) {
                    // The monitor's present output if still free, else the first free one;
                    // outputs.size() stands for none found. With two monitors on output 0 and
                    // output 1 empty, the first stays on 0 and the second moves to 1.
                    s = !taken[o] ? o : adapter.outputs.size();
                    for (std::size_t free = 0; s == adapter.outputs.size() && free < adapter.outputs.size(); ++free) {
                        s = taken[free] ? s : free;
                    }
                    // The adapter has more attached monitors than sources, so this one is left out
                    // and goes dark when the configuration lands.
                    if (s == adapter.outputs.size()) {
                        continue;
                    }
                }
                const auto& source = adapter.outputs[s];
                // A monitor already shown on the chosen source keeps that desktop's size and
                // rotation. Any other starts unrotated at its own widthPx by heightPx.
                const bool current = source.attachedToDesktop && s == o && monitor.active;
                auto width = static_cast<UINT>(current ? source.desktop.right - source.desktop.left : monitor.widthPx);
                auto height = static_cast<UINT>(current ? source.desktop.bottom - source.desktop.top : monitor.heightPx);
                UINT modeIndex = 0;
                // In a clone, the first attached monitor sets the size and the others reuse its
                // mode, so `x` advances once for the whole group.
                if (clone && cloneMode) {
                    modeIndex = *cloneMode;
                } else {
                    modeIndex = static_cast<UINT>(config.modes.size());
                    config.modes.push_back(SourceMode(luid, static_cast<UINT>(s), x, 0, width, height));
                    x += static_cast<LONG>(width);
                    cloneMode = modeIndex;
                }
                taken[s] = true;
                DISPLAYCONFIG_PATH_INFO path;
                path.sourceInfo = {luid, static_cast<UINT>(s), modeIndex, 0};
                path.targetInfo.adapterId = luid;
                path.targetInfo.id = TargetIdOf(adapter, monitor);
                path.targetInfo.rotation = current ? static_cast<UINT>(source.rotation) : DISPLAYCONFIG_ROTATION_IDENTITY;
                path.targetInfo.targetAvailable = TRUE;
                path.flags = DISPLAYCONFIG_PATH_ACTIVE;
                config.paths.push_back(path);
            }
        }
    }
    return config;
}

// A null pointer gives an empty vector whatever the count, so a call can be recorded before its
// arguments are checked.
template <class T>
std::vector<T> CopyOf(const T* items, UINT count)
{
    return items ? std::vector<T>(items, items + count) : std::vector<T>{};
}

} // namespace

// Builds the same configuration as the query and reports only its size. The machine may change
// between the two calls, so a caller should be ready to ask again when the query says the buffer
// is too small.
LONG GetDisplayConfigBufferSizes(UINT flags, UINT* pathCount, UINT* modeCount)
{
    if (auto fault = TakeFault(DisplayConfigFault::BufferSizes)) {
        return *fault;
    }
    // Exactly one of the three kinds must be given: two together leave a value that equals none of
    // them and is refused. Other flag bits are ignored.
    const UINT kind = flags & (QDC_ALL_PATHS | QDC_ONLY_ACTIVE_PATHS | QDC_DATABASE_CURRENT);
    if (!pathCount || !modeCount || (kind != QDC_ALL_PATHS && kind != QDC_ONLY_ACTIVE_PATHS && kind != QDC_DATABASE_CURRENT)) {
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    }
    const Config config = Build(*CurrentMachine(), kind == QDC_ALL_PATHS);
    *pathCount = static_cast<UINT>(config.paths.size());
    *modeCount = static_cast<UINT>(config.modes.size());
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG QueryDisplayConfig(UINT flags, UINT* pathCount, DISPLAYCONFIG_PATH_INFO* paths, UINT* modeCount,
                        DISPLAYCONFIG_MODE_INFO* modes, UINT* topologyId)
{
    if (auto fault = TakeFault(DisplayConfigFault::Query)) {
        return *fault;
    }
    const UINT kind = flags & (QDC_ALL_PATHS | QDC_ONLY_ACTIVE_PATHS | QDC_DATABASE_CURRENT);
    // The topology pointer must be given with QDC_DATABASE_CURRENT and must be null with the other
    // kinds.
    if (!pathCount || !modeCount || !paths || !modes ||
        (kind != QDC_ALL_PATHS && kind != QDC_ONLY_ACTIVE_PATHS && kind != QDC_DATABASE_CURRENT) ||
        (kind == QDC_DATABASE_CURRENT) != (topologyId != nullptr)) {
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    }
    const Config config = Build(*CurrentMachine(), kind == QDC_ALL_PATHS);
    // On entry the counts are capacities, on success the numbers written. Here they are left as
    // they were, and neither array has been touched.
    if (*pathCount < config.paths.size() || *modeCount < config.modes.size()) {
        return static_cast<LONG>(ERROR_INSUFFICIENT_BUFFER);
    }
    std::copy(config.paths.begin(), config.paths.end(), paths);
    std::copy(config.modes.begin(), config.modes.end(), modes);
    *pathCount = static_cast<UINT>(config.paths.size());
    *modeCount = static_cast<UINT>(config.modes.size());
    if (topologyId) {
        *topologyId = config.topology;
    }
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG DisplayConfigGetDeviceInfo(DISPLAYCONFIG_SOURCE_DEVICE_NAME* name)
{
    if (auto fault = TakeFault(DisplayConfigFault::DeviceInfo)) {
        return *fault;
    }
    // The header says which request the structure is for and how big it is; a mismatch is refused
    // before the adapter and id are used.
    if (!name || name->header.type != DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME ||
        name->header.size != DisplayConfigSourceNameSize) {
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    }
    const auto machine = CurrentMachine();
    const MachineAdapter* adapter = FindAdapter(*machine, name->header.adapterId);
    // A source id is the output's index, the same numbering Build puts into its paths.
    if (!adapter || name->header.id >= adapter->outputs.size()) {
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    }
    name->viewGdiDeviceName = adapter->outputs[name->header.id].deviceName;
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG DisplayConfigGetDeviceInfo(DISPLAYCONFIG_TARGET_DEVICE_NAME* name)
{
    if (auto fault = TakeFault(DisplayConfigFault::DeviceInfo)) {
        return *fault;
    }
    if (!name || name->header.type != DISPLAYCONFIG_DEVICE_INFO_GET_TARGET_NAME ||
        name->header.size != DisplayConfigTargetNameSize) {
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    }
    const auto machine = CurrentMachine();
    const auto location = FindTarget(*machine, name->header.adapterId, name->header.id);
    if (!location) {
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    }
    const auto& monitor = machine->adapters[location->adapter].outputs[location->output].monitors[location->monitor];
    // The ids are read from bytes 8 to 11, so a shorter EDID counts as none: the flag is clear,
    // both ids are 0 and the friendly name is empty. The device path is filled in either way.
    const bool edid = monitor.edid.size() >= 12;
    name->flags = edid ? DISPLAYCONFIG_TARGET_EDID_IDS_VALID : 0;
    name->outputTechnology = OutputTechnologyOf(monitor);
    // Low byte first: bytes 10 and AC give 0xAC10. The product code below is read the same way.
    name->edidManufactureId = edid ? static_cast<USHORT>(monitor.edid[8] | monitor.edid[9] << 8) : 0;
    name->edidProductCodeId = edid ? static_cast<USHORT>(monitor.edid[10] | monitor.edid[11] << 8) : 0;
    name->connectorInstance = 0;
    name->monitorFriendlyDeviceName = edid ? monitor.model : std::string();
    name->monitorDevicePath = monitor.DeviceInterfaceName();
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG SetDisplayConfig(UINT pathCount, const DISPLAYCONFIG_PATH_INFO* paths, UINT modeCount,
                      const DISPLAYCONFIG_MODE_INFO* modes, UINT flags)
{
    DisplayConfigCall call;
    call.flags = flags;
    call.paths = CopyOf(paths, pathCount);
    call.modes = CopyOf(modes, modeCount);
    // Every return after this goes through here, so refused and faulted calls are recorded too. It
    // moves `call` away, so it may run only once, as the last step.
    const auto answer = [&](LONG result) {
        call.result = result;
        auto& state = State();
        std::lock_guard lock(state.mutex);
        state.calls.push_back(std::move(call));
        return result;
    };
    if (auto fault = TakeFault(DisplayConfigFault::Set)) {
        return answer(*fault);
    }
    // A null array is accepted only with a count of 0, and the call must ask to apply, to validate
    // or both.
    if ((pathCount != 0 && !paths) || (modeCount != 0 && !modes) || !(flags & (SDC_APPLY | SDC_VALIDATE))) {
        return answer(static_cast<LONG>(ERROR_INVALID_PARAMETER));
    }
    const auto machine = CurrentMachine();
    Config config;
    // A supplied configuration takes precedence over topology flags. It is copied rather than
    // moved out of `call`, which still has to be recorded with its arrays.
    if (flags & SDC_USE_SUPPLIED_DISPLAY_CONFIG) {
        const LONG checked = Validate(*machine, call.paths, call.modes);
        if (checked != static_cast<LONG>(ERROR_SUCCESS)) {
            return answer(checked);
        }
        config.paths = call.paths;
        config.modes = call.modes;
    } else if (pathCount == 0 && modeCount == 0 && (flags & (SDC_TOPOLOGY_CLONE | SDC_TOPOLOGY_EXTEND))) {
        // Clone wins when both topology flags are set. No paths means that no hardware adapter has
        // an attached monitor it can show.
        config = TopologyConfig(*machine, (flags & SDC_TOPOLOGY_CLONE) != 0);
        if (config.paths.empty()) {
            return answer(static_cast<LONG>(ERROR_BAD_CONFIGURATION));
        }
    } else {
        return answer(static_cast<LONG>(ERROR_NOT_SUPPORTED));
    }
    // With SDC_VALIDATE alone, the call ends in success here without changing the machine or
    // telling any window.
    if (flags & SDC_APPLY) {
        // The configuration is served in this process all the same; a machine file that cannot be written is logged.
        static_cast<void>(
            UpdateCurrentMachine([&](SimulatedMachine& changed) { Land(changed, config.paths, config.modes); }));
        // Comes after the update, since the notice reads the new primary size from the machine and
        // windows query their displays again when they hear it.
        AnnounceDisplayChange();
    }
    return answer(static_cast<LONG>(ERROR_SUCCESS));
}

std::vector<DisplayConfigCall> SetDisplayConfigCallsForTest()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Returns a copy made under the lock, so later calls do not change what the test holds.
    return state.calls;
}

void FailDisplayConfigForTest(DisplayConfigFault call, LONG status, int times)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Replaces an earlier plan for the same call instead of adding to it; `times` of 0 or less
    // cancels it.
    state.faults[call] = Fault{status, times};
}

} // namespace Platform
