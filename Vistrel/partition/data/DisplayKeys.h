// Where a display's partition data lives: its storage key (PNP id and serial
// number, so a monitor keeps its layout on another port), the registry path
// under the application's key, the older label path, and the stored custom
// grid read from either.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <span>
#include <string>

namespace Lumira {

class IDisplay;
class IStorage;

// "PNP\serial", with "Generic Display" and "0000-0000" for empty fields, or
// "Default Display" when no display has that screen number.
std::string GetDisplayStorageKey(IDisplay* displays, std::uint32_t screen);
// The application's registry root, "\" and the storage key.
std::string GetDisplayRegistryPath(IStorage* storage, IDisplay* displays, std::uint32_t screen);
// The root and the display's uid label ("PNP (serial)"); false without a record.
[[nodiscard]] bool GetLegacyDisplayPath(IStorage* storage, IDisplay* displays, std::uint32_t screen, std::string& path);

// "CustomGrids" from the storage key's "CustomGridFolder" (which the read
// makes when missing, so the writer finds it), else from the label key.
// `size` becomes the bytes read.
[[nodiscard]] bool ReadCustomGrids(IStorage* storage, IDisplay* displays, std::uint32_t screen, std::span<BYTE> buffer,
                     DWORD& size);
// "CustomGrids" as REG_BINARY into the storage key's "CustomGridFolder" of the
// user's hive, the key made when missing.
[[nodiscard]] bool WriteCustomGrids(IStorage* storage, IDisplay* displays, std::uint32_t screen,
                                    std::span<const BYTE> value);

} // namespace Lumira
