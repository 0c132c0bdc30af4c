// The persisted state of desktop partitioning: the on/off value "en_dp"
// under the application key, each screen's layout type ("dp_partition" under
// the screen's storage key) and four grid slots per screen (0 the custom grid,
// 1-3 the templates), each map under its own lock. The grid slots are kept
// per monitor in "dp_setting_<identity>.xml" of the data folder.
#pragma once

#include "Vistrel/core/containers/DPRect.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace Lumira {

class IDisplay;
class IStorage;

class DPSettings {
public:
    static constexpr std::int32_t SlotCount = 4;

    DPSettings() = default;
    void Bind(IStorage* storage, IDisplay* displays);

    void SetEnabled(bool on);
    // False, with `on` untouched, when "en_dp" is absent.
    [[nodiscard]] bool GetEnabled(bool& on);

    // -1 when the screen has none.
    std::int32_t GetLayoutType(std::uint32_t screen);
    // Stores the type and writes "dp_partition"; true when the stored value changed.
    bool StoreLayoutType(std::uint32_t screen, std::int32_t layoutType);

    // False when the slot (0-3) holds no grid for the screen; `out` is emptied first.
    bool GetCustomGrid(std::uint32_t screen, DPRects& out, std::int32_t slot);
    // True when the screen had no grid in the slot; false too for a slot outside 0-3.
    bool SetCustomGrid(std::int32_t slot, std::uint32_t screen, const DPRects& grid);
    void RemoveScreen(std::uint32_t screen);
    // Every screen's layout type and grids (a display configuration change).
    void ClearAll();

    // One slot of the screen's file; false, `out` untouched, when the file is
    // missing or does not parse, false too when the slot holds no valid cell.
    [[nodiscard]] bool LoadCustomGrid(std::uint32_t screen, DPRects& out, std::int32_t slot);
    // All four slots to the screen's file, replacing it whole or not at all.
    [[nodiscard]] bool SaveFile(std::uint32_t screen);

    // Windows paths. The folder defaults to the roaming "\Lumira\Glintel\2.0\DP",
    // made on first use; the identity in the file name is sanitised, so a
    // monitor's serial never leaves the folder.
    std::string GetFilePath(std::uint32_t screen);
    std::string GetDataFolder();
    void SetDataFolder(std::string folder);
    // The default folder, made when missing.
    static std::string DefaultDataFolder();

    bool AutoSave() const { return autoSave_.load(); }
    void SetAutoSave(bool on) { autoSave_.store(on); }

private:
    struct Slot {
        std::mutex mutex;
        std::map<std::uint32_t, DPRects> grids;
    };

    std::mutex folderMutex_;
    std::string dataFolder_;
    IStorage* storage_ = nullptr;
    IDisplay* displays_ = nullptr;
    std::mutex layoutMutex_;
    std::map<std::uint32_t, std::int32_t> layoutTypes_;
    std::array<Slot, SlotCount> slots_;
    std::atomic<bool> autoSave_{true};
};

} // namespace Lumira
