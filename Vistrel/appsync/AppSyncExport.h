// The two JSON fragments the presets page joins into its answer: the
// configured applications ("configs") and the preset names ("presets").
// Texts are JSON-escaped whatever their length.
#pragma once

#include "Vistrel/core/features/IAppSync.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lumira {

struct AppSyncExport {
    std::string presets;
    std::string configs;
};

// `count` records of `settings`; 0 or less writes the opening and closing lines only.
void ExportConfigs(AppSyncExport& out, const AppSync::_SETTING* settings, std::int32_t count);
// The "No change" text first, then the names in order.
void ExportPresets(AppSyncExport& out, const std::vector<std::u16string>& names);

} // namespace Lumira
