// The display configuration (CCD) over the simulated machine: paths from the
// sources (an adapter's outputs, id = position) to the targets (its monitors),
// their source and target modes, the names behind them, and configurations
// that are checked and then land in the machine.
// A target's id is 0x1000 plus the rank of the monitor's fixture key among its
// adapter's monitors, so it stays while the monitor moves between sources.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/display/Dxgi.h"

#include <string>
#include <vector>

namespace Platform {

inline constexpr UINT QDC_ALL_PATHS = 0x1;
inline constexpr UINT QDC_ONLY_ACTIVE_PATHS = 0x2;
inline constexpr UINT QDC_DATABASE_CURRENT = 0x4;

inline constexpr UINT SDC_TOPOLOGY_INTERNAL = 0x1;
inline constexpr UINT SDC_TOPOLOGY_CLONE = 0x2;
inline constexpr UINT SDC_TOPOLOGY_EXTEND = 0x4;
inline constexpr UINT SDC_TOPOLOGY_EXTERNAL = 0x8;
inline constexpr UINT SDC_USE_SUPPLIED_DISPLAY_CONFIG = 0x20;
inline constexpr UINT SDC_VALIDATE = 0x40;
inline constexpr UINT SDC_APPLY = 0x80;
inline constexpr UINT SDC_SAVE_TO_DATABASE = 0x200;
inline constexpr UINT SDC_ALLOW_CHANGES = 0x400;

inline constexpr UINT DISPLAYCONFIG_PATH_ACTIVE = 0x1;
inline constexpr UINT DISPLAYCONFIG_PATH_MODE_IDX_INVALID = 0xFFFFFFFF;

inline constexpr UINT DISPLAYCONFIG_MODE_INFO_TYPE_SOURCE = 1;
inline constexpr UINT DISPLAYCONFIG_MODE_INFO_TYPE_TARGET = 2;

inline constexpr UINT DISPLAYCONFIG_ROTATION_IDENTITY = 1;
inline constexpr UINT DISPLAYCONFIG_ROTATION_ROTATE90 = 2;
inline constexpr UINT DISPLAYCONFIG_ROTATION_ROTATE180 = 3;
inline constexpr UINT DISPLAYCONFIG_ROTATION_ROTATE270 = 4;
inline constexpr UINT DISPLAYCONFIG_SCALING_IDENTITY = 1;
inline constexpr UINT DISPLAYCONFIG_PIXELFORMAT_32BPP = 4;

inline constexpr UINT DISPLAYCONFIG_TOPOLOGY_INTERNAL = 0x1;
inline constexpr UINT DISPLAYCONFIG_TOPOLOGY_CLONE = 0x2;
inline constexpr UINT DISPLAYCONFIG_TOPOLOGY_EXTEND = 0x4;
inline constexpr UINT DISPLAYCONFIG_TOPOLOGY_EXTERNAL = 0x8;

inline constexpr UINT DISPLAYCONFIG_OUTPUT_TECHNOLOGY_DISPLAYPORT_EXTERNAL = 10;
inline constexpr UINT DISPLAYCONFIG_OUTPUT_TECHNOLOGY_INTERNAL = 0x80000000;

inline constexpr UINT DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME = 1;
inline constexpr UINT DISPLAYCONFIG_DEVICE_INFO_GET_TARGET_NAME = 2;
inline constexpr UINT DisplayConfigSourceNameSize = 84;
inline constexpr UINT DisplayConfigTargetNameSize = 420;

inline constexpr DWORD ERROR_GEN_FAILURE = 31;
inline constexpr DWORD ERROR_BAD_CONFIGURATION = 1610;

struct DISPLAYCONFIG_RATIONAL {
    UINT Numerator = 0;
    UINT Denominator = 0;
};

struct DISPLAYCONFIG_2DREGION {
    UINT cx = 0;
    UINT cy = 0;
};

struct DISPLAYCONFIG_VIDEO_SIGNAL_INFO {
    std::uint64_t pixelRate = 0;
    DISPLAYCONFIG_RATIONAL hSyncFreq;
    DISPLAYCONFIG_RATIONAL vSyncFreq;
    DISPLAYCONFIG_2DREGION activeSize;
    DISPLAYCONFIG_2DREGION totalSize;
    UINT videoStandard = 0;
    UINT scanLineOrdering = 0;
};

struct DISPLAYCONFIG_TARGET_MODE {
    DISPLAYCONFIG_VIDEO_SIGNAL_INFO targetVideoSignalInfo;
};

struct DISPLAYCONFIG_SOURCE_MODE {
    UINT width = 0;
    UINT height = 0;
    UINT pixelFormat = 0;
    POINT position;
};

// Windows overlays the two modes; here both are kept and the one infoType names counts.
struct DISPLAYCONFIG_MODE_INFO {
    UINT infoType = 0;
    UINT id = 0;
    LUID adapterId;
    DISPLAYCONFIG_TARGET_MODE targetMode;
    DISPLAYCONFIG_SOURCE_MODE sourceMode;
};

struct DISPLAYCONFIG_PATH_SOURCE_INFO {
    LUID adapterId;
    UINT id = 0;
    UINT modeInfoIdx = DISPLAYCONFIG_PATH_MODE_IDX_INVALID;
    UINT statusFlags = 0;
};

struct DISPLAYCONFIG_PATH_TARGET_INFO {
    LUID adapterId;
    UINT id = 0;
    UINT modeInfoIdx = DISPLAYCONFIG_PATH_MODE_IDX_INVALID;
    UINT outputTechnology = 0;
    UINT rotation = DISPLAYCONFIG_ROTATION_IDENTITY;
    UINT scaling = DISPLAYCONFIG_SCALING_IDENTITY;
    DISPLAYCONFIG_RATIONAL refreshRate;
    UINT scanLineOrdering = 0;
    BOOL targetAvailable = FALSE;
    UINT statusFlags = 0;
};

struct DISPLAYCONFIG_PATH_INFO {
    DISPLAYCONFIG_PATH_SOURCE_INFO sourceInfo;
    DISPLAYCONFIG_PATH_TARGET_INFO targetInfo;
    UINT flags = 0;
};

struct DISPLAYCONFIG_DEVICE_INFO_HEADER {
    UINT type = 0;
    UINT size = 0;
    LUID adapterId;
    UINT id = 0;
};

struct DISPLAYCONFIG_SOURCE_DEVICE_NAME {
    DISPLAYCONFIG_DEVICE_INFO_HEADER header;
    std::string viewGdiDeviceName; // "\\.\DISPLAY1"
};

inline constexpr UINT DISPLAYCONFIG_TARGET_EDID_IDS_VALID = 0x4;

struct DISPLAYCONFIG_TARGET_DEVICE_NAME {
    DISPLAYCONFIG_DEVICE_INFO_HEADER header;
    UINT flags = 0;              // DISPLAYCONFIG_TARGET_EDID_IDS_VALID when the monitor has an EDID
    UINT outputTechnology = 0;
    USHORT edidManufactureId = 0;  // EDID bytes 8 (low) and 9 (high)
    USHORT edidProductCodeId = 0;  // EDID bytes 10 (low) and 11 (high)
    UINT connectorInstance = 0;
    std::string monitorFriendlyDeviceName;
    std::string monitorDevicePath;
};

// ERROR_INVALID_PARAMETER for flags other than exactly one of the QDC_ ones.
[[nodiscard]] LONG GetDisplayConfigBufferSizes(UINT flags, UINT* pathCount, UINT* modeCount);
// The counts say how many entries the arrays hold and become how many were
// written; ERROR_INSUFFICIENT_BUFFER when they do not hold the configuration.
// `topologyId` must be given exactly with QDC_DATABASE_CURRENT.
[[nodiscard]] LONG QueryDisplayConfig(UINT flags, UINT* pathCount, DISPLAYCONFIG_PATH_INFO* paths, UINT* modeCount,
                                      DISPLAYCONFIG_MODE_INFO* modes, UINT* topologyId);
// The header must carry the record's type and size; ERROR_INVALID_PARAMETER for
// a source or target the machine does not have.
[[nodiscard]] LONG DisplayConfigGetDeviceInfo(DISPLAYCONFIG_SOURCE_DEVICE_NAME* name);
[[nodiscard]] LONG DisplayConfigGetDeviceInfo(DISPLAYCONFIG_TARGET_DEVICE_NAME* name);
// A supplied configuration (SDC_USE_SUPPLIED_DISPLAY_CONFIG) is checked:
// indices and mode types (ERROR_INVALID_PARAMETER), sources and targets the
// machine has, each target once (ERROR_BAD_CONFIGURATION). SDC_VALIDATE stops
// there; SDC_APPLY makes it the machine's configuration, each desktop the
// size of its target turned by the path's rotation. Without one, a
// topology flag clones every adapter's monitors onto its first source or
// extends them onto sources of their own, left to right.
[[nodiscard]] LONG SetDisplayConfig(UINT pathCount, const DISPLAYCONFIG_PATH_INFO* paths, UINT modeCount,
                                    const DISPLAYCONFIG_MODE_INFO* modes, UINT flags);

// What each SetDisplayConfig call was given and answered, for tests.
struct DisplayConfigCall {
    UINT flags = 0;
    std::vector<DISPLAYCONFIG_PATH_INFO> paths;
    std::vector<DISPLAYCONFIG_MODE_INFO> modes;
    LONG result = 0;
};
std::vector<DisplayConfigCall> SetDisplayConfigCallsForTest();

// Knob: the next `times` calls of one kind answer `status` and do nothing else.
enum class DisplayConfigFault { BufferSizes, Query, DeviceInfo, Set };
void FailDisplayConfigForTest(DisplayConfigFault call, LONG status, int times = 1);

} // namespace Platform
