// The display-mode operations of the displays plug-in that work on a
// display's record alone: reading the current mode, applying a mode, and going
// to the preferred resolution. Only DISP_CHANGE_BADMODE counts as failure.
#pragma once

#include "Vistrel/core/containers/DisplaySetting.h"

#include "Platform/display/DisplaySettings.h"

#include <cstdint>

namespace Lumira {

class IDisplay;
class IDisplaySettings;

namespace DisplayModes {

// False without a record; else EnumDisplaySettings' answer for the current mode.
bool GetCurrentDisplayMode(IDisplay& displays, std::uint32_t display, Platform::DEVMODEW& mode);
// ChangeDisplaySettingsEx with the mode; after a bad mode once more with only
// its size.
bool ApplyDisplayMode(IDisplay& displays, std::uint32_t display, Platform::DEVMODEW& mode);
// The record's preferred size and refresh, height by width on a display turned
// by 90 or 270 degrees; false when it already shows that size.
bool SetNativeResolution(IDisplay& displays, std::uint32_t display);
// The mode-list entry of the current resolution; false without one.
bool GetCurrentMode(IDisplaySettings& settings, std::uint32_t display, DisplaySetting& entry);

} // namespace DisplayModes
} // namespace Lumira
