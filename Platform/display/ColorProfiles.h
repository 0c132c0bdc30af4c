// The Windows Color System's default colour profile of a monitor, over the
// simulated machine: each monitor names at most one profile file, reached by
// the monitor's device id ("MONITOR\NVK4E21\{4d36e96e-...}\0001", compared
// ignoring case). Failures answer FALSE with the thread's last error set.
#pragma once

#include "Platform/core/WinTypes.h"

#include <string_view>

namespace Platform {

enum WCS_PROFILE_MANAGEMENT_SCOPE : DWORD {
    WCS_PROFILE_MANAGEMENT_SCOPE_SYSTEM_WIDE = 0,
    WCS_PROFILE_MANAGEMENT_SCOPE_CURRENT_USER = 1,
};

enum COLORPROFILETYPE : DWORD {
    CPT_ICC = 0,
    CPT_DMP = 1,
    CPT_CAMP = 2,
    CPT_GMMP = 3,
};

enum COLORPROFILESUBTYPE : DWORD {
    CPST_PERCEPTUAL = 0,
    CPST_RELATIVE_COLORIMETRIC = 1,
    CPST_SATURATION = 2,
    CPST_ABSOLUTE_COLORIMETRIC = 3,
    CPST_NONE = 4,
    CPST_RGB_WORKING_SPACE = 5,
    CPST_CUSTOM_WORKING_SPACE = 6,
    CPST_STANDARD_DISPLAY_COLOR_MODE = 7,
    CPST_EXTENDED_DISPLAY_COLOR_MODE = 8,
};

// The size in bytes of the profile's file name, its terminating zero included.
// ERROR_INVALID_PARAMETER for a null size or an argument out of range,
// ERROR_FILE_NOT_FOUND when the device has no default profile.
[[nodiscard]] BOOL WcsGetDefaultColorProfileSize(WCS_PROFILE_MANAGEMENT_SCOPE scope, std::u16string_view deviceName,
                                                 COLORPROFILETYPE type, COLORPROFILESUBTYPE subType, DWORD profileId,
                                                 DWORD* sizeBytes);

// Copies the file name and its terminating zero into `buffer`, which holds
// `sizeBytes` bytes. ERROR_INSUFFICIENT_BUFFER when the name does not fit
// (nothing is written); otherwise the failures of the size query.
[[nodiscard]] BOOL WcsGetDefaultColorProfile(WCS_PROFILE_MANAGEMENT_SCOPE scope, std::u16string_view deviceName,
                                             COLORPROFILETYPE type, COLORPROFILESUBTYPE subType, DWORD profileId,
                                             DWORD sizeBytes, char16_t* buffer);

} // namespace Platform
