// Where the presets page's drop helper hands what was dropped: a process-wide
// handler that the presets plug-in registers when it is constructed. The
// icons pass to the receiver; the caller never destroys them.
#pragma once

#include "Platform/core/WinTypes.h"

#include <map>
#include <string>
#include <vector>

namespace Lumira {

using AppSyncDropHandler = void (*)(const std::vector<std::u16string>& entries,
                                    const std::map<std::u16string, HICON>& icons);

// Null unregisters. Reset with the process.
void SetAppSyncDropHandler(AppSyncDropHandler handler);
AppSyncDropHandler GetAppSyncDropHandler();

// The plug-in's handler: the product's presets plug-in saves the icons, adds
// the applications, commits and saves them; nothing without either.
void AddDroppedApplications(const std::vector<std::u16string>& entries, const std::map<std::u16string, HICON>& icons);

} // namespace Lumira
