// Display modes and the resolution hot keys of the displays plug-in (PluginIds::Displays).
// "display" arguments as for IDisplay. Only a bad mode counts as a failed change.
#pragma once

#include "Vistrel/core/containers/DisplayHotKey.h"
#include "Vistrel/core/containers/DisplaySetting.h"

#include "Platform/display/DisplaySettings.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Lumira {

class IDisplaySettings {
public:
    // Hot-key types, also the hot-key ids given to the product.
    static constexpr std::uint32_t ResolutionHotKey = 1;
    static constexpr std::uint32_t RefreshRateHotKey = 2;

    virtual ~IDisplaySettings() = default;

    // Replaces the list with the display's modes, sorted by width, then height;
    // without an entry the list stays as it was. True.
    virtual bool GetModeList(std::uint32_t display, std::vector<DisplaySetting>& modes) = 0;
    // The mode-list entry of the current resolution.
    virtual bool GetCurrentMode(std::uint32_t display, DisplaySetting& mode) = 0;
    // ChangeDisplaySettingsEx, retried with the size only after a bad mode.
    virtual bool ApplyDisplayMode(std::uint32_t display, Platform::DEVMODEW& mode) = 0;
    virtual bool GetCurrentDisplayMode(std::uint32_t display, Platform::DEVMODEW& mode) = 0;
    // Posts the change to the displays plug-in's thread; 0 leaves a value as it is. False.
    virtual bool ChangeModeAsync(std::uint32_t display, std::int32_t width, std::int32_t height, std::int32_t refresh) = 0;
    virtual bool SetHotKey(std::uint32_t type, std::uint32_t modifiers, std::uint32_t virtualKey, std::string_view name) = 0;
    virtual bool GetHotKey(std::uint32_t type, DisplayHotKey& hotKey) = 0;
    virtual bool EnableHotKeys(bool enable) = 0;
};

} // namespace Lumira
