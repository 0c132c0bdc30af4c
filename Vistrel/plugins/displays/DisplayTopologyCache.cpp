/*
 * Reads and changes the desktop layout through the Windows display configuration calls, working on
 * a cached copy of the active paths and modes. Rotation, position and primary changes take the
 * mutex, refill the cache, find the display by its desktop position, edit the copy and hand it
 * back whole. Applying path records builds new arrays instead, starting from the cache and falling
 * back on stored or inactive paths where the active ones do not serve. GetPathInfo and
 * OutputTechnologyOf read the cache as it stands, so a refresh has to come before them.
 */
#include "Vistrel/plugins/displays/DisplayTopologyCache.h"

#include "Vistrel/plugins/displays/CCD_Display_Info.h"

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>

namespace Lumira {

using namespace Platform;

namespace {

constexpr LONG Success = static_cast<LONG>(ERROR_SUCCESS);

bool IsSourceEntry(const DISPLAYCONFIG_MODE_INFO& mode) { return mode.infoType == DISPLAYCONFIG_MODE_INFO_TYPE_SOURCE; }
bool IsTargetEntry(const DISPLAYCONFIG_MODE_INFO& mode) { return mode.infoType == DISPLAYCONFIG_MODE_INFO_TYPE_TARGET; }

using SourceKey = std::tuple<DWORD, LONG, UINT>;
// Source ids are numbered per adapter, so both halves of the adapter's LUID belong to the key; the
// tuple also supplies the ordering a std::set needs.
SourceKey KeyOf(const DISPLAYCONFIG_PATH_SOURCE_INFO& source)
{
    return {source.adapterId.LowPart, source.adapterId.HighPart, source.id};
}

// Leaves size and position unset; PlacedSourceEntry fills them from the record right after.
DISPLAYCONFIG_MODE_INFO NewSourceEntry(const DISPLAYCONFIG_PATH_SOURCE_INFO& source)
{
    DISPLAYCONFIG_MODE_INFO mode;
    mode.infoType = DISPLAYCONFIG_MODE_INFO_TYPE_SOURCE;
    mode.id = source.id;
    mode.adapterId = source.adapterId;
    mode.sourceMode.pixelFormat = DISPLAYCONFIG_PIXELFORMAT_32BPP;
    return mode;
}

// The source entry of `path` in `modes` when it is one, else a new one; with the record's size and place.
DISPLAYCONFIG_MODE_INFO PlacedSourceEntry(const DISPLAYCONFIG_PATH_INFO& path, const std::vector<DISPLAYCONFIG_MODE_INFO>& modes,
                                          const DisplayPathRecord& record)
{
    const UINT index = path.sourceInfo.modeInfoIdx;
    // An inactive path has no mode entry: its index is Windows' invalid marker, far past the
    // array, and the bounds test sends it to a new entry.
    DISPLAYCONFIG_MODE_INFO mode =
        index < modes.size() && IsSourceEntry(modes[index]) ? modes[index] : NewSourceEntry(path.sourceInfo);
    // Size and position are overwritten in both cases, so an existing entry passes on only its
    // other fields, such as the pixel format.
    mode.sourceMode.width = record.width;
    mode.sourceMode.height = record.height;
    mode.sourceMode.position = POINT{record.x, record.y};
    return mode;
}

// Validates first, so a configuration the system refuses is turned down before the desktop
// changes; the second call repeats the same arrays with the applying flags. The result is the
// validation's error or the status of the applying call.
LONG Apply(const std::vector<DISPLAYCONFIG_PATH_INFO>& paths, const std::vector<DISPLAYCONFIG_MODE_INFO>& modes)
{
    LONG result = SetDisplayConfig(static_cast<UINT>(paths.size()), paths.data(), static_cast<UINT>(modes.size()),
                                   modes.data(), DisplayTopologyCache::ValidateAllowingChanges);
    if (result == Success) {
        result = SetDisplayConfig(static_cast<UINT>(paths.size()), paths.data(), static_cast<UINT>(modes.size()),
                                  modes.data(), DisplayTopologyCache::ApplyAllowingChanges);
    }
    return result;
}

} // namespace

DisplayTopologyCache::DisplayTopologyCache(IDisplay& displays, IDisplaySettings& settings)
    : displays_(displays), settings_(settings)
{
}

// Fills local arrays and moves them in only on success. A failing size query leaves the old cache
// in place; a failure after that leaves it empty, and the lookups then give an index that is past
// the paths.
LONG DisplayTopologyCache::Refresh()
{
    UINT pathCount = 0;
    UINT modeCount = 0;
    const LONG sizes = GetDisplayConfigBufferSizes(QDC_ONLY_ACTIVE_PATHS, &pathCount, &modeCount);
    if (sizes != Success) {
        return sizes;
    }
    // The old arrays go and new ones are filled: nobody may hold on to them.
    Paths paths(pathCount);
    Modes modes(modeCount);
    paths_.clear();
    modes_.clear();
    const LONG status = QueryDisplayConfig(QDC_ONLY_ACTIVE_PATHS, &pathCount, paths.data(), &modeCount, modes.data(), nullptr);
    // A count above the array's size, or an error status, can come from a configuration that grew
    // between the size query and the read.
    if (status != Success || pathCount > paths.size() || modeCount > modes.size()) {
        return status != Success ? status : static_cast<LONG>(ERROR_INSUFFICIENT_BUFFER);
    }
    // The configuration may also have shrunk: with room for 4 modes and 2 written, the unused
    // entries must go, because later loops run over the whole arrays.
    paths.resize(pathCount);
    modes.resize(modeCount);
    paths_ = std::move(paths);
    modes_ = std::move(modes);
    return Success;
}

// The second attempt serves a configuration that changed between the size query and the read, as
// it asks for the sizes again. A first success makes no second call.
bool DisplayTopologyCache::RefreshTwice() { return Refresh() == Success || Refresh() == Success; }

// Links a display to its path by desktop position: the current mode gives the position, the source
// entry there gives an index into modes_, and the path naming that index is the answer. With
// sources at (0,0) in modes_[1] and (1920,0) in modes_[3], a display at (1920,0) leads to the path
// whose source index is 3. Callers must compare the result with paths_.size().
std::size_t DisplayTopologyCache::PathIndexOfDisplay(std::uint32_t display) const
{
    DEVMODEW mode;
    if (!settings_.GetCurrentDisplayMode(display, mode)) {
        return paths_.size();
    }
    std::size_t entry = 0;
    for (std::size_t i = 0; i < modes_.size(); ++i) {
        // Target entries carry no position here.
        if (IsSourceEntry(modes_[i]) && modes_[i].sourceMode.position == mode.dmPosition) {
            entry = i;
            break;
        }
    }
    for (std::size_t j = 0; j < paths_.size(); ++j) {
        if (paths_[j].sourceInfo.modeInfoIdx == entry) {
            return j;
        }
    }
    return 0;
}

std::size_t DisplayTopologyCache::PathIndexOfDisplayInfo(const DisplayInfo& record) const
{
    // Clone members share one source and therefore one position, which cannot tell their paths
    // apart; the EDID ids of the target can.
    if (!record.inCloneGroup) {
        return PathIndexOfDisplay(record.displayId);
    }
    std::array<std::uint8_t, 128> edid{};
    if (!displays_.GetEdid(record.displayId, edid.data(), edid.size())) {
        return paths_.size();
    }
    for (std::size_t j = 0; j < paths_.size(); ++j) {
        if (TargetHasEdidIds(paths_[j], edid.data())) {
            return j;
        }
    }
    return paths_.size();
}

// The way back from a path to a display, again by position, with 0 for none. When several displays
// share the position, the first of the active list is the answer.
std::uint32_t DisplayTopologyCache::DisplayIdOfPath(std::size_t path) const
{
    if (path >= paths_.size()) {
        return 0;
    }
    const UINT index = paths_[path].sourceInfo.modeInfoIdx;
    if (index >= modes_.size()) {
        return 0;
    }
    std::vector<DisplayInfo> active;
    displays_.GetActiveDisplays(active);
    for (const auto& record : active) {
        DEVMODEW mode;
        if (settings_.GetCurrentDisplayMode(record.displayId, mode) && mode.dmPosition == modes_[index].sourceMode.position) {
            return record.displayId;
        }
    }
    return 0;
}

// Pairs the k-th path with the k-th source entry by counting: with the entries target, source,
// target, source, path 1 gets the fourth. The pointer goes into modes_, so it is good only until
// the next refresh and only while the mutex is held.
DISPLAYCONFIG_MODE_INFO* DisplayTopologyCache::SourceEntryOf(std::uint32_t display)
{
    const std::size_t k = PathIndexOfDisplay(display);
    if (k >= paths_.size()) {
        return nullptr;
    }
    std::size_t seen = 0;
    for (auto& mode : modes_) {
        if (IsSourceEntry(mode) && seen++ == k) {
            return &mode;
        }
    }
    return nullptr;
}

// Passes every path, edited or not, because the system takes the supplied arrays as the complete
// configuration and would switch off an active path left out.
LONG DisplayTopologyCache::ApplyCache() const
{
    return SetDisplayConfig(static_cast<UINT>(paths_.size()), paths_.data(), static_cast<UINT>(modes_.size()),
                            modes_.data(), ApplySupplied);
}

std::int32_t DisplayTopologyCache::SetPrimaryDisplay(std::uint32_t display)
{
    // Resolved before the lock, since this calls out to the display list and needs nothing from
    // the cache. The mutex is not recursive: nothing called while it is held may come back into a
    // locking method.
    display = displays_.ResolveDisplay(display);
    std::lock_guard lock(mutex_);
    if (!RefreshTwice()) {
        return NothingDone;
    }
    DISPLAYCONFIG_MODE_INFO* entry = SourceEntryOf(display);
    if (!entry) {
        return NothingDone;
    }
    const POINT offset = entry->sourceMode.position;
    // The primary display is the one at the origin, so a display already there needs no change.
    if (offset == POINT{0, 0}) {
        return NothingDone;
    }
    // Shifts the whole desktop by the new primary's offset, which keeps the arrangement. With
    // displays at (0,0) and (1920,0), choosing the second gives (-1920,0) and (0,0). `offset` has
    // to be a copy, because the entry it came from is overwritten during the loop.
    for (auto& mode : modes_) {
        if (IsSourceEntry(mode)) {
            mode.sourceMode.position = &mode == entry ? POINT{0, 0}
                                                      : POINT{mode.sourceMode.position.x - offset.x,
                                                              mode.sourceMode.position.y - offset.y};
        }
    }
    return ApplyCache();
}

std::int32_t DisplayTopologyCache::SetCloneTopology()
{
    std::lock_guard lock(mutex_);
    // No arrays are passed: the flag names the topology and the system finds the configuration for
    // it. The cache keeps the old layout until the next refresh.
    return SetDisplayConfig(0, nullptr, 0, nullptr, ApplyClone);
}

std::int32_t DisplayTopologyCache::SetExtendTopology()
{
    std::lock_guard lock(mutex_);
    return SetDisplayConfig(0, nullptr, 0, nullptr, ApplyExtend);
}

std::int32_t DisplayTopologyCache::SetRotation(std::uint32_t display, std::uint32_t rotation)
{
    // Values other than the three quarter turns become identity, 0 included. In the Windows
    // enumeration identity is 1 and 90, 180 and 270 degrees are 2, 3 and 4, so 5 also ends as 1.
    if (rotation < DISPLAYCONFIG_ROTATION_ROTATE90 || rotation > DISPLAYCONFIG_ROTATION_ROTATE270) {
        rotation = DISPLAYCONFIG_ROTATION_IDENTITY;
    }
    display = displays_.ResolveDisplay(display);
    std::lock_guard lock(mutex_);
    if (!RefreshTwice()) {
        return NothingDone;
    }
    DisplayInfo record;
    if (displays_.GetDisplayInfo(display, record) && record.inCloneGroup) {
        // Clones share their source: every path of that source turns.
        DEVMODEW mode;
        if (!settings_.GetCurrentDisplayMode(display, mode)) {
            return NothingDone;
        }
        for (auto& path : paths_) {
            const UINT index = path.sourceInfo.modeInfoIdx;
            if (index < modes_.size() && IsSourceEntry(modes_[index]) && modes_[index].sourceMode.position == mode.dmPosition) {
                path.targetInfo.rotation = rotation;
            }
        }
        return ApplyCache();
    }
    const std::size_t k = PathIndexOfDisplay(display);
    if (k >= paths_.size()) {
        return NothingDone;
    }
    paths_[k].targetInfo.rotation = rotation;
    return ApplyCache();
}

// Gives the Windows enumeration value, not degrees: an upright display answers 1. `rotation` is
// left untouched on failure.
std::int32_t DisplayTopologyCache::GetRotation(std::uint32_t display, std::uint32_t& rotation)
{
    display = displays_.ResolveDisplay(display);
    std::lock_guard lock(mutex_);
    if (!RefreshTwice()) {
        return NothingDone;
    }
    const std::size_t k = PathIndexOfDisplay(display);
    if (k >= paths_.size()) {
        return NothingDone;
    }
    rotation = paths_[k].targetInfo.rotation;
    return 0;
}

std::int32_t DisplayTopologyCache::SetPosition(std::uint32_t display, std::int32_t x, std::int32_t y)
{
    // The origin belongs to the primary display; moving another one there is a change of primary,
    // which SetPrimaryDisplay does by shifting all sources.
    if (x == 0 && y == 0) {
        return NothingDone;
    }
    display = displays_.ResolveDisplay(display);
    std::lock_guard lock(mutex_);
    if (!RefreshTwice()) {
        return NothingDone;
    }
    DISPLAYCONFIG_MODE_INFO* entry = SourceEntryOf(display);
    // The primary itself stays put as well, since the desktop needs a display at the origin.
    if (!entry || entry->sourceMode.position == POINT{0, 0}) {
        return NothingDone;
    }
    entry->sourceMode.position = POINT{x, y};
    return ApplyCache();
}

// Makes a single attempt and returns the system's own status, where the operations using
// RefreshTwice answer NothingDone.
std::int32_t DisplayTopologyCache::RefreshTopology()
{
    std::lock_guard lock(mutex_);
    return Refresh();
}

std::int32_t DisplayTopologyCache::OutputTechnologyOf(const DisplayInfo& record)
{
    std::lock_guard lock(mutex_);
    // Describes the state of the last successful refresh; with an empty cache the index is past
    // the paths and the answer is -1.
    const std::size_t p = PathIndexOfDisplayInfo(record);
    return p < paths_.size() ? static_cast<std::int32_t>(paths_[p].targetInfo.outputTechnology) : -1;
}

std::int32_t DisplayTopologyCache::GetPathInfo(std::uint32_t display, DisplayPathRecord& record)
{
    display = displays_.ResolveDisplay(display);
    std::lock_guard lock(mutex_);
    const std::size_t k = PathIndexOfDisplay(display);
    if (k >= paths_.size()) {
        return NothingDone;
    }
    const auto& path = paths_[k];
    // Both indexes need the check, because a path may carry the invalid marker in place of an
    // entry.
    if (path.targetInfo.modeInfoIdx >= modes_.size() || path.sourceInfo.modeInfoIdx >= modes_.size()) {
        return NothingDone;
    }
    const auto& target = modes_[path.targetInfo.modeInfoIdx].targetMode.targetVideoSignalInfo.activeSize;
    const auto& position = modes_[path.sourceInfo.modeInfoIdx].sourceMode.position;
    record.sourceId = path.sourceInfo.id;
    record.displayId = DisplayIdOfPath(k);
    record.rotation = path.targetInfo.rotation;
    record.width = target.cx;
    record.height = target.cy;
    record.x = position.x;
    record.y = position.y;
    return 0;
}

std::int32_t DisplayTopologyCache::GetPathRecords(std::vector<DisplayPathRecord>& records)
{
    std::lock_guard lock(mutex_);
    if (!RefreshTwice()) {
        return NothingDone;
    }
    // Cleared only after a successful refresh, so a failed one leaves the caller's list alone.
    records.clear();
    for (std::size_t j = 0; j < paths_.size(); ++j) {
        const auto& path = paths_[j];
        // A path without both entries is left out, so a record's place in the list need not be its
        // path's index.
        if (path.targetInfo.modeInfoIdx >= modes_.size() || path.sourceInfo.modeInfoIdx >= modes_.size()) {
            continue;
        }
        const auto& target = modes_[path.targetInfo.modeInfoIdx].targetMode.targetVideoSignalInfo.activeSize;
        const auto& position = modes_[path.sourceInfo.modeInfoIdx].sourceMode.position;
        DisplayPathRecord record;
        record.sourceId = path.sourceInfo.id;
        record.displayId = DisplayIdOfPath(j);
        record.x = position.x;
        record.y = position.y;
        record.width = target.cx;
        record.height = target.cy;
        record.rotation = path.targetInfo.rotation;
        record.scaling = path.targetInfo.scaling;
        records.push_back(record);
    }
    return records.empty() ? NothingDone : 0;
}

std::int32_t DisplayTopologyCache::ApplyPathRecords(const std::vector<DisplayPathRecord>& records)
{
    std::lock_guard lock(mutex_);
    return ApplyLocked(records);
}

// Works in three passes: a target entry for each record plus the display's own source where it is
// still free, then free sources for the rest, then the paths. A record's sourceId is a grouping
// label: records with the same one share a source and become clones, different ones extend the
// desktop. A pair of active clones gives the entries target, source, target, and both paths name
// entry 1 as their source.
std::int32_t DisplayTopologyCache::ApplyLocked(const std::vector<DisplayPathRecord>& records)
{
    // The cache keeps the configuration to go back to.
    if (!RefreshTwice()) {
        return NothingDone;
    }
    // Targets are keyed by display id and sources by the record's sourceId. Their modeInfoIdx
    // values are rewritten to point into the new `modes`, not into modes_.
    std::map<std::uint32_t, DISPLAYCONFIG_PATH_TARGET_INFO> targets;
    std::map<std::uint32_t, DISPLAYCONFIG_PATH_SOURCE_INFO> sources;
    std::set<SourceKey> used;
    Modes modes;
    std::vector<DisplayPathRecord> pending;

    for (const auto& record : records) {
        DisplayInfo info;
        const bool known = displays_.GetDisplayInfo(record.displayId, info);
        const std::size_t p = known ? PathIndexOfDisplayInfo(info) : paths_.size();
        const DISPLAYCONFIG_PATH_TARGET_INFO* target = nullptr;
        const Modes* targetModes = &modes_;
        // Lives for one round of the loop. `target` and `targetModes` may point into it, so what
        // is kept has to be copied before the round ends.
        std::optional<CCD_Display_Info> snapshot;
        if (p < paths_.size()) {
            target = &paths_[p].targetInfo;
        } else if (known) {
            // Not among the active paths: the configuration the system keeps for it.
            snapshot.emplace(QDC_DATABASE_CURRENT, &displays_);
            const std::int32_t j = snapshot->FindPathOfDisplay(info);
            if (j >= 0 && static_cast<std::size_t>(j) < snapshot->Paths().size()) {
                target = &snapshot->Paths()[static_cast<std::size_t>(j)].targetInfo;
                targetModes = &snapshot->Modes();
            }
        }
        // Without a target entry there is no signal timing to start from; the whole request is
        // refused before anything is applied.
        if (!target || target->modeInfoIdx >= targetModes->size() || !IsTargetEntry((*targetModes)[target->modeInfoIdx])) {
            return NotPlaced;
        }
        DISPLAYCONFIG_MODE_INFO entry = (*targetModes)[target->modeInfoIdx];
        entry.targetMode.targetVideoSignalInfo.activeSize = DISPLAYCONFIG_2DREGION{record.width, record.height};
        modes.push_back(entry);
        DISPLAYCONFIG_PATH_TARGET_INFO placed = *target;
        placed.modeInfoIdx = static_cast<UINT>(modes.size() - 1);
        placed.rotation = record.rotation;
        targets.emplace(record.displayId, placed);

        if (sources.count(record.sourceId) != 0) {
            continue;
        }
        // The insert fails when another record already took this source. Splitting two clones
        // shows it: both paths name the same source, the first record keeps it and the second
        // waits in `pending` for another.
        if (p < paths_.size() && used.insert(KeyOf(paths_[p].sourceInfo)).second) {
            modes.push_back(PlacedSourceEntry(paths_[p], modes_, record));
            DISPLAYCONFIG_PATH_SOURCE_INFO source = paths_[p].sourceInfo;
            source.modeInfoIdx = static_cast<UINT>(modes.size() - 1);
            sources.emplace(record.sourceId, source);
        } else {
            pending.push_back(record);
        }
    }

    if (!pending.empty()) {
        // Runs after all records had their chance at their own source, so none is given away that
        // a later record still uses. The query covers all paths because a free source usually
        // belongs to an inactive one.
        const CCD_Display_Info all(QDC_ALL_PATHS, &displays_);
        for (const auto& record : pending) {
            const DISPLAYCONFIG_PATH_INFO* free = nullptr;
            for (const auto& path : all.Paths()) {
                // A source qualifies only when the system knows it by a display device name, such
                // as \\.\DISPLAY2, and no record holds it yet.
                DISPLAYCONFIG_SOURCE_DEVICE_NAME name;
                name.header = {DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME, DisplayConfigSourceNameSize,
                               path.sourceInfo.adapterId, path.sourceInfo.id};
                if (DisplayConfigGetDeviceInfo(&name) == Success &&
                    std::string_view(name.viewGdiDeviceName).starts_with("\\\\.\\DISPLAY") &&
                    used.count(KeyOf(path.sourceInfo)) == 0) {
                    free = &path;
                    break;
                }
            }
            if (!free) {
                return NotPlaced;
            }
            used.insert(KeyOf(free->sourceInfo));
            modes.push_back(PlacedSourceEntry(*free, all.Modes(), record));
            DISPLAYCONFIG_PATH_SOURCE_INFO source = free->sourceInfo;
            source.modeInfoIdx = static_cast<UINT>(modes.size() - 1);
            sources.emplace(record.sourceId, source);
        }
    }

    Paths paths;
    for (const auto& record : records) {
        const auto source = sources.find(record.sourceId);
        const auto target = targets.find(record.displayId);
        if (source == sources.end() || target == targets.end()) {
            return NotPlaced;
        }
        DISPLAYCONFIG_PATH_INFO path;
        path.sourceInfo = source->second;
        path.targetInfo = target->second;
        path.flags = DISPLAYCONFIG_PATH_ACTIVE;
        paths.push_back(path);
    }
    LONG result = Apply(paths, modes);
    // One display gives 2 entries and a pair of clones 3, while two displays on their own sources
    // give 4. From 4 on, a failure brings the configuration cached at the start back.
    if (result != Success && modes.size() >= 4) {
        result = Apply(paths_, modes_);
    }
    return result;
}

} // namespace Lumira
