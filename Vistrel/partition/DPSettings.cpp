/*
 * Keeps the layout type and the custom grids of each screen in memory, the grids in numbered
 * slots, and passes the on/off switch and the layout types on to storage. The layout types have
 * one lock and each slot has its own, so work on one slot does not hold up another. Nothing
 * reaches storage before Bind has supplied it, but the part in memory works without it.
 */
#include "Vistrel/partition/DPSettings.h"

#include "Vistrel/partition/DisplayKeys.h"

#include "Vistrel/core/product/IStorage.h"

#include <charconv>
#include <string>

namespace Lumira {

namespace {

constexpr std::string_view EnabledValue = "en_dp";
constexpr std::string_view LayoutValue = "dp_partition";

bool ValidSlot(std::int32_t slot) { return slot >= 0 && slot < DPSettings::SlotCount; }

} // namespace

// Text without a number reads as 0, and so does a number too large for an int, because from_chars
// then leaves value untouched: " +12abc" gives 12, "abc" gives 0. The plus sign is skipped by hand
// since from_chars does not accept one.
int DPSettings::LeadingInteger(const std::string& text)
{
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) {
        return 0;
    }
    if (text[start] == '+') {
        ++start;
    }
    int value = 0;
    std::from_chars(text.data() + start, text.data() + text.size(), value);
    return value;
}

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
    on = LeadingInteger(text) != 0;
    return true;
}

// Gives -1 for a screen with no type in memory; storage is not asked.
std::int32_t DPSettings::GetLayoutType(std::uint32_t screen)
{
    std::lock_guard lock(layoutMutex_);
    const auto found = layoutTypes_.find(screen);
    return found == layoutTypes_.end() ? -1 : found->second;
}

// False only when the screen already had this very type, so a first record counts as a change and
// is written out too. The write comes after the unlocking, so slow storage does not block readers
// of the map.
bool DPSettings::StoreLayoutType(std::uint32_t screen, std::int32_t layoutType)
{
    {
        std::lock_guard lock(layoutMutex_);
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

// True only when the slot had no grid for this screen yet; replacing one gives false, as does a
// slot out of range.
bool DPSettings::SetCustomGrid(std::int32_t slot, std::uint32_t screen, const DPRects& grid)
{
    if (!ValidSlot(slot)) {
        return false;
    }
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    std::lock_guard lock(s.mutex);
    const bool added = !s.grids.contains(screen);
    s.grids[screen] = grid;
    return added;
}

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

bool DPSettings::LoadCustomGrid(std::uint32_t, DPRects& out, std::int32_t)
{
    out.clear();
    return false;
}

bool DPSettings::SaveFile(std::uint32_t) { return false; }

} // namespace Lumira
