// EnumDisplaySettings and ChangeDisplaySettingsEx over the simulated machine:
// the current mode of a source from its desktop rectangle and its monitor, the
// modes the source offers by index, and mode changes that land in the machine.
#pragma once

#include "Platform/core/WinTypes.h"

#include <string>
#include <vector>

namespace Platform {

inline constexpr DWORD ENUM_CURRENT_SETTINGS = 0xFFFFFFFF;
inline constexpr DWORD ENUM_REGISTRY_SETTINGS = 0xFFFFFFFE;

inline constexpr DWORD DM_POSITION = 0x00000020;
inline constexpr DWORD DM_DISPLAYORIENTATION = 0x00000080;
inline constexpr DWORD DM_BITSPERPEL = 0x00040000;
inline constexpr DWORD DM_PELSWIDTH = 0x00080000;
inline constexpr DWORD DM_PELSHEIGHT = 0x00100000;
inline constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;

inline constexpr DWORD DMDO_DEFAULT = 0;
inline constexpr DWORD DMDO_90 = 1;
inline constexpr DWORD DMDO_180 = 2;
inline constexpr DWORD DMDO_270 = 3;

inline constexpr DWORD CDS_UPDATEREGISTRY = 0x00000001;
inline constexpr DWORD CDS_TEST = 0x00000002;

inline constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
inline constexpr LONG DISP_CHANGE_FAILED = -1;
inline constexpr LONG DISP_CHANGE_BADMODE = -2;
inline constexpr LONG DISP_CHANGE_BADPARAM = -5;

struct DEVMODEA {
    std::string dmDeviceName;
    WORD dmSize = 156;
    DWORD dmFields = 0;
    POINT dmPosition{};
    DWORD dmDisplayOrientation = 0; // DMDO_*
    DWORD dmBitsPerPel = 0;
    DWORD dmPelsWidth = 0;
    DWORD dmPelsHeight = 0;
    DWORD dmDisplayFrequency = 0;
};

struct DEVMODEW {
    std::u16string dmDeviceName;
    WORD dmSize = 220;
    DWORD dmFields = 0;
    POINT dmPosition{};
    DWORD dmDisplayOrientation = 0; // DMDO_*
    DWORD dmBitsPerPel = 0;
    DWORD dmPelsWidth = 0;
    DWORD dmPelsHeight = 0;
    DWORD dmDisplayFrequency = 0;
};

// ENUM_CURRENT_SETTINGS and ENUM_REGISTRY_SETTINGS give the current mode (the
// same here); 0, 1, ... the modes the source offers, in the source's current
// orientation. FALSE for a source that is not attached to the desktop or has no
// monitor, or past the last mode.
[[nodiscard]] BOOL EnumDisplaySettingsA(const char* device, DWORD mode, DEVMODEA* out);
[[nodiscard]] BOOL EnumDisplaySettingsW(const char16_t* device, DWORD mode, DEVMODEW* out);

// The fields named in dmFields replace those of the current mode; the result
// must be a mode the source offers (in the orientation asked for), a refresh
// left out becomes the current one when offered, else the highest offered.
// DISP_CHANGE_BADMODE otherwise, DISP_CHANGE_BADPARAM without a known attached
// source (null: the primary). CDS_TEST only checks; any other call changes the
// machine. Null `mode` goes back to the registry's mode: nothing to do here.
[[nodiscard]] LONG ChangeDisplaySettingsExW(const char16_t* device, const DEVMODEW* mode, HWND window, DWORD flags,
                                            void* parameter);

// What each ChangeDisplaySettingsExW call asked and answered, for tests.
struct DisplaySettingsChange {
    std::string device;
    DWORD fields = 0;
    DWORD width = 0;
    DWORD height = 0;
    DWORD refresh = 0;
    DWORD orientation = 0;
    DWORD flags = 0;
    LONG result = 0;
};
std::vector<DisplaySettingsChange> DisplaySettingsChangesForTest();
// Knob: every change answers DISP_CHANGE_BADMODE while set.
void SetDisplaySettingsBadModeForTest(bool badMode);

} // namespace Platform
