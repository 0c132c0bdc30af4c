// Every plug-in id the product builds or asks for, named once. The product
// registers its builders under these names; look-ups, dependency lists and
// event sources use the names too, never the numbers.
#pragma once

#include <cstdint>

namespace Lumira {

using PluginID = std::uint32_t;

namespace PluginIds {

// Per-application presets (`IAppSync`).
inline constexpr PluginID AppSync = 0;
// Desktop partitioning (`IDesktopPartition`).
inline constexpr PluginID Partition = 1;
// Monitor controls over DDC/CI (`IDdc`, `IMccs`, `INightModeSchedule`); "pl_ddc" in the debug texts.
inline constexpr PluginID Ddc = 2;
// The displays manager (`IDisplay`, `IDisplayTopology`, `IDisplaySettings`, `IDisplayEdid`).
inline constexpr PluginID Displays = 3;
// The user's application preferences (`IPreference`).
inline constexpr PluginID Preferences = 4;
// Desktop rotation; built on other computers only.
inline constexpr PluginID Pivot = 8;
// Panel brightness through WMI (`IWmiBrightness`).
inline constexpr PluginID WmiBrightness = 9;
// The desktop context menu (`IContextMenu`).
inline constexpr PluginID ContextMenu = 10;
// The on-screen display (`IOsd`), in its calibration form on the product line's platforms.
inline constexpr PluginID Osd = 11;
// Master and endpoint volume; built on other computers only.
inline constexpr PluginID Volume = 12;
// The client of Lumira's display service (`IZentuService`, `ILumiraService`).
inline constexpr PluginID DisplayService = 13;
// Gamma ramps through GDI (`IGdi`).
inline constexpr PluginID GdiGamma = 14;
// The colour-space data's panel id (`IBinaryColorSpace`); asked for, never built in this line.
inline constexpr PluginID BinaryColorSpace = 15;
// Usage reporting (`IGoogleAnalytics`); asked for, never built in this line.
inline constexpr PluginID Analytics = 21;
// Colour modes (`IColorControl3dLutOnly`).
inline constexpr PluginID ColorModes = 27;
// Colour tables loaded into the graphics card (`IColorGraphicAPI`).
inline constexpr PluginID GraphicsColour = 41;
// Vistrel's own pipe, on which the display service drives Vistrel.
inline constexpr PluginID VistrelService = 42;

} // namespace PluginIds

} // namespace Lumira
