// The device-change notice that WM_DEVICECHANGE points to in its second parameter.
#pragma once

#include "Platform/core/WinTypes.h"

namespace Lumira {

inline constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
inline constexpr WPARAM DBT_DEVICEQUERYREMOVE = 0x8001;
inline constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;
inline constexpr DWORD DBT_DEVTYP_DEVICEINTERFACE = 5;

struct DEV_BROADCAST_HDR {
    DWORD dbch_size = sizeof(DEV_BROADCAST_HDR);
    DWORD dbch_devicetype = 0;
    DWORD dbch_reserved = 0;
};

} // namespace Lumira
