/*
 * Holds each screen's layout type and grid slots in memory and moves them to and from two places:
 * the settings storage for the enabled value and the layout types, and one file per monitor for
 * the grids. LoadCustomGrid reads the file without filling the maps, and SaveFile writes just what
 * the maps hold, so a caller has to pass loaded grids to SetCustomGrid before saving or those
 * slots are written empty. No method holds two of the locks at once.
 */
#include "Vistrel/partition/data/DPSettings.h"

#include "Vistrel/partition/data/DisplayKeys.h"

#include "Vistrel/partition/data/DPSettingsFile.h"

#include "Vistrel/core/containers/DisplayInfo.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/product/IStorage.h"

#include "Platform/core/WholeNumber.h"
#include "Platform/files/FileNameSanitizer.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/KnownFolders.h"
#include "Platform/files/WindowsPath.h"

#include <string>

namespace Lumira {

namespace {

constexpr std::string_view EnabledValue = "en_dp";
constexpr std::string_view LayoutValue = "dp_partition";

bool ValidSlot(std::int32_t slot) { return slot >= 0 && slot < DPSettings::SlotCount; }

} // namespace

// Both pointers are borrowed and later read without a lock, so bind before other threads call in
// and keep the objects alive while bound. Without a storage, layout types live in memory only and
// GetEnabled fails.
void DPSettings::Bind(IStorage* storage, IDisplay* displays)
{
    storage_ = storage;
    displays_ = displays;
}

void DPSettings::SetEnabled(bool on)
{
    if (storage_ != nullptr) {
        static_cast<void>(storage_->SetString(IStorage::UserHive, EnabledValue, on ? "1" : "0", {}));
    }
}

bool DPSettings::GetEnabled(bool& on)
{
    std::string text;
    if (storage_ == nullptr || !storage_->GetString(IStorage::UserHive, EnabledValue, text, {})) {
        return false;
    }
    // As the C library converts it: digits past the range are its nearest limit, so on.
    on = Platform::ReadLeadingWholeNumber(text).value != 0;
    return true;
}

std::int32_t DPSettings::GetLayoutType(std::uint32_t screen)
{
    std::lock_guard lock(layoutMutex_);
    const auto found = layoutTypes_.find(screen);
    return found == layoutTypes_.end() ? -1 : found->second;
}

bool DPSettings::StoreLayoutType(std::uint32_t screen, std::int32_t layoutType)
{
    {
        std::lock_guard lock(layoutMutex_);
        // The comparison is with the map, not with the storage: the first store of type 5 for a
        // screen writes and returns true even if 5 is already stored there, a second 5 returns
        // false, and a 7 writes again.
        const auto [at, added] = layoutTypes_.try_emplace(screen, layoutType);
        if (!added) {
            if (at->second == layoutType) {
                return false;
            }
            at->second = layoutType;
        }
    }
    if (storage_ != nullptr) {
        static_cast<void>(storage_->SetString(IStorage::UserHive, LayoutValue, std::to_string(layoutType),
                                              GetDisplayStorageKey(displays_, screen)));
    }
    return true;
}

bool DPSettings::GetCustomGrid(std::uint32_t screen, DPRects& out, std::int32_t slot)
{
    out.clear();
    if (!ValidSlot(slot)) {
        return false;
    }
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    std::lock_guard lock(s.mutex);
    const auto found = s.grids.find(screen);
    if (found == s.grids.end()) {
        return false;
    }
    out = found->second;
    return true;
}

bool DPSettings::SetCustomGrid(std::int32_t slot, std::uint32_t screen, const DPRects& grid)
{
    if (!ValidSlot(slot)) {
        return false;
    }
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    std::lock_guard lock(s.mutex);
    // Asked before the assignment, because operator[] creates the entry. An empty grid counts as
    // present too: GetCustomGrid then returns true with an empty list.
    const bool added = !s.grids.contains(screen);
    s.grids[screen] = grid;
    return added;
}

// Drops the grids only. The layout type stays, so storing the same type again for this screen
// still reports no change.
void DPSettings::RemoveScreen(std::uint32_t screen)
{
    for (Slot& s : slots_) {
        std::lock_guard lock(s.mutex);
        s.grids.erase(screen);
    }
}

void DPSettings::ClearAll()
{
    {
        std::lock_guard lock(layoutMutex_);
        layoutTypes_.clear();
    }
    for (Slot& s : slots_) {
        std::lock_guard lock(s.mutex);
        s.grids.clear();
    }
}

std::string DPSettings::DefaultDataFolder()
{
    std::string folder = Platform::KnownFolderPath(Platform::KnownFolder::RoamingAppData);
    for (const char* level : {"\\Lumira", "\\Glintel", "\\2.0", "\\DP"}) {
        folder += level;
        if (const auto host = Platform::MapWindowsPath(folder)) {
            // A failure here is ignored: the path is returned whether or not the folder could be
            // made.
            static_cast<void>(Platform::CreateDirectoryChain(*host));
        }
    }
    return folder;
}

std::string DPSettings::GetDataFolder()
{
    std::lock_guard lock(folderMutex_);
    // Empty means not chosen yet, so SetDataFolder with an empty string brings the default back on
    // the next call.
    if (dataFolder_.empty()) {
        dataFolder_ = DefaultDataFolder();
    }
    return dataFolder_;
}

void DPSettings::SetDataFolder(std::string folder)
{
    std::lock_guard lock(folderMutex_);
    dataFolder_ = std::move(folder);
}

std::string DPSettings::GetFilePath(std::uint32_t screen)
{
    DisplayInfo record;
    std::string identity;
    if (displays_ != nullptr) {
        const std::uint32_t id = displays_->GetScreenByNumber(screen);
        if (id == 0 || !displays_->GetDisplayInfo(id, record)) {
            // A failed lookup may have filled part of the record, so the identity is taken from a
            // blank one instead.
            record = DisplayInfo{};
        }
        displays_->GetDisplayUid(record, identity);
    } else {
        identity = DisplayUidOf(record);
    }
    // The identity holds the monitor's own serial: one name in the folder, whatever it says.
    return GetDataFolder() + "\\dp_setting_" + Platform::SanitizeFileName(identity) + ".xml";
}

bool DPSettings::LoadCustomGrid(std::uint32_t screen, DPRects& out, std::int32_t slot)
{
    if (!ValidSlot(slot)) {
        return false;
    }
    const auto host = Platform::MapWindowsPath(GetFilePath(screen));
    if (!host) {
        return false;
    }
    const auto text = Platform::ReadWholeFile(*host);
    return text && ParseDPSettingsSlot(*text, slot, out);
}

bool DPSettings::SaveFile(std::uint32_t screen)
{
    std::array<DPRects, DPSettingsSlots> grids;
    // The count comes from DPSettingsSlots but indexes slots_, which SlotCount sizes; both are 4
    // and have to change together. Each slot is copied under its own lock, so the file is written
    // with none held.
    for (std::size_t slot = 0; slot < grids.size(); ++slot) {
        Slot& s = slots_[slot];
        std::lock_guard lock(s.mutex);
        if (const auto found = s.grids.find(screen); found != s.grids.end()) {
            grids[slot] = found->second;
        }
    }
    const auto host = Platform::MapWindowsPath(GetFilePath(screen));
    // A failed write leaves the old file whole rather than a torn one.
    return host && Platform::WriteFileAtomic(*host, FormatDPSettingsFile(grids));
}

} // namespace Lumira
