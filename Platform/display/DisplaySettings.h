// EnumDisplaySettings over the simulated machine: the current mode of a source
// from its desktop rectangle and its monitor.
#pragma once

#include "Platform/core/WinTypes.h"

#include <string>

namespace Platform {

inline constexpr DWORD ENUM_CURRENT_SETTINGS = 0xFFFFFFFF;
inline constexpr DWORD ENUM_REGISTRY_SETTINGS = 0xFFFFFFFE;

inline constexpr DWORD DM_POSITION = 0x00000020;
inline constexpr DWORD DM_DISPLAYORIENTATION = 0x00000080;
inline constexpr DWORD DM_BITSPERPEL = 0x00040000;
inline constexpr DWORD DM_PELSWIDTH = 0x00080000;
inline constexpr DWORD DM_PELSHEIGHT = 0x00100000;
inline constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;

struct DEVMODEA {
    std::string dmDeviceName;
    WORD dmSize = 156;
    DWORD dmFields = 0;
    POINT dmPosition{};
    DWORD dmDisplayOrientation = 0; // 0 identity, 1 = 90, 2 = 180, 3 = 270 degrees
    DWORD dmBitsPerPel = 0;
    DWORD dmPelsWidth = 0;
    DWORD dmPelsHeight = 0;
    DWORD dmDisplayFrequency = 0;
};

// Only the current and registry settings (the same here); FALSE for a source
// that is not attached to the desktop or has no monitor, or another mode number.
BOOL EnumDisplaySettingsA(const char* device, DWORD mode, DEVMODEA* out);

} // namespace Platform
