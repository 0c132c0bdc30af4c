/*
 * Turns a screen number into the storage key of its display and reads or writes the grid value
 * there. The lookups share ScreenRecord, which fails for an unlisted screen; the storage key then
 * falls back to a fixed name, while the label paths give up.
 */
#include "Vistrel/partition/data/DisplayKeys.h"

#include "Vistrel/core/containers/DisplayInfo.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/product/IStorage.h"

namespace Lumira {

namespace {

constexpr std::string_view GridValue = "CustomGrids";
constexpr std::string_view GridFolder = "\\CustomGridFolder";

// On false, `record` may be partly filled and must not be used.
bool ScreenRecord(IDisplay* displays, std::uint32_t screen, DisplayInfo& record)
{
    if (displays == nullptr) {
        return false;
    }
    const std::uint32_t id = displays->GetScreenByNumber(screen);
    return id != 0 && displays->GetDisplayInfo(id, record);
}

} // namespace

std::string GetDisplayStorageKey(IDisplay* displays, std::uint32_t screen)
{
    DisplayInfo record;
    if (!ScreenRecord(displays, screen, record)) {
        // Every screen that cannot be looked up shares this key.
        return "Default Display";
    }
    // Each field falls back by itself: an id of "ABC1234" without a serial gives
    // "ABC1234\0000-0000".
    return (record.pnpId.empty() ? std::string("Generic Display") : record.pnpId) + "\\" +
           (record.serial.empty() ? std::string("0000-0000") : record.serial);
}

std::string GetDisplayRegistryPath(IStorage* storage, IDisplay* displays, std::uint32_t screen)
{
    // Without storage the root is empty and the path starts with the backslash.
    return (storage != nullptr ? storage->GetRegistryRoot() : std::string()) + "\\" +
           GetDisplayStorageKey(displays, screen);
}

bool GetLegacyDisplayPath(IStorage* storage, IDisplay* displays, std::uint32_t screen, std::string& path)
{
    DisplayInfo record;
    if (storage == nullptr || !ScreenRecord(displays, screen, record)) {
        return false;
    }
    std::string label;
    displays->GetDisplayUid(record, label);
    path = storage->GetRegistryRoot() + "\\" + label;
    return true;
}

bool ReadCustomGrids(IStorage* storage, IDisplay* displays, std::uint32_t screen, std::span<BYTE> buffer,
                     DWORD& size)
{
    if (storage == nullptr) {
        return false;
    }
    const std::string key = GetDisplayStorageKey(displays, screen) + std::string(GridFolder);
    if (storage->GetBinary(IStorage::UserHive, GridValue, buffer, size, key)) {
        return true;
    }
    DisplayInfo record;
    // An empty buffer ends the search here, so the label key is not tried for it.
    if (buffer.empty() || !ScreenRecord(displays, screen, record)) {
        return false;
    }
    std::string label;
    displays->GetDisplayUid(record, label);
    // The label key holds the value directly, without the grid folder.
    return storage->GetBinary(IStorage::UserHive, GridValue, buffer, size, label);
}

bool WriteCustomGrids(IStorage* storage, IDisplay* displays, std::uint32_t screen, std::span<const BYTE> value)
{
    if (storage == nullptr) {
        return false;
    }
    // Writes go to the storage key alone. Since reads try it first, a saved grid hides one left
    // under the label key.
    const std::string key = GetDisplayStorageKey(displays, screen) + std::string(GridFolder);
    return storage->SetBinary(IStorage::UserHive, GridValue, value, key);
}

} // namespace Lumira
