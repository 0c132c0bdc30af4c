// The application in front and the displays under its window: what the
// presets plug-in asks when the foreground changes, to apply that
// application's preset.
#pragma once

#include "Vistrel/appsync/AppID.h"

#include <cstdint>
#include <vector>

namespace Lumira {

class IAppSync;
class IDisplay;

// The identity of the foreground window's application with its `window`
// record: a modern one (kind 1, the core window) when a core window is the
// window, one of its parents or a descendant; else the program's (kind 0).
bool GetForegroundAppID(AppID& out);

// 1 when `app` has a setting and a window of some size, with `displays` (when
// given) replaced by the displays under the window, each once; 0 otherwise,
// also after the desktop's restore action ran, and without a displays
// plug-in or its list.
std::int32_t GetDisplaysForApp(IAppSync& sync, IDisplay* displayPlugin, const AppID& app,
                               std::vector<std::int32_t>* displays);

} // namespace Lumira
