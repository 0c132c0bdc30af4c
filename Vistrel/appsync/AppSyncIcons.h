// The presets page's application icons: PNG files in the shared data folder's
// "appsync_icons", one per configured application ("<record id>.png"), and
// the icons dropped on the page under their names.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Vistrel/core/features/IAppSync.h"

#include <cstdint>
#include <map>
#include <string>

namespace Lumira {

class AppSyncConfig;
class IStorage;

// Computed once per process (the reset forgets it); made when missing.
std::u16string GetIconFolder(IStorage& storage);

// The index of the "image/png" encoder and its class id; -1 without one.
std::int32_t FindPngEncoder(GUID& encoder);

// Each non-null icon saved as "<folder>\<name>.png" (names through the
// file-name sanitiser); single failures are not reported.
void SaveIconsTo(const std::u16string& folder, const std::map<std::u16string, HICON>& icons);

// "<folder>\<id>.png" for each record: a packaged application's from
// "<folder>\<packaged id>.png", any other from the configuration's icon.
void ExportIconsTo(const std::u16string& folder, const AppSync::_SETTING* records, std::int32_t count,
                   AppSyncConfig& config);

} // namespace Lumira
